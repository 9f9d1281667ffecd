#include "platform/fileinfo.h"
#include "platform/timezone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {
namespace {

/// TZ as it was, put back at the end of the test.
class KeptZone {
public:
    KeptZone()
    {
        if (const char *zone = std::getenv("TZ"))
            m_zone = zone;
    }
    ~KeptZone() { set(m_zone); }
    KeptZone(const KeptZone &) = delete;
    KeptZone &operator=(const KeptZone &) = delete;

    static void set(const std::optional<std::string> &zone)
    {
        if (zone)
            ::setenv("TZ", zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_zone;
};

/// Days and hours around the year's turn and the clock changes of both
/// hemispheres, where a zone read otherwise would show another date.
std::vector<QString> datesOfSomeTimes()
{
    const std::vector<std::int64_t> times{0,          946684799,  946684800,  1711846800, 1711850400,
                                          1729983600, 1743386400, 1759593600, 1767225599, 1767225600};
    std::vector<QString> dates;
    for (const std::int64_t t : times) {
        for (const std::int64_t shift : {-3600, 0, 3600, 43200})
            dates.push_back(localDateText(t + shift));
    }
    return dates;
}

TEST(SettleTimeZone, NamesTheZoneFileWhenTzIsUnsetAndLeavesASetTzAlone)
{
    const KeptZone kept;
    struct Case {
        std::optional<std::string> zone;
        std::string settled;
    };
    const std::vector<Case> cases{
        {std::nullopt, ":/etc/localtime"},
        {"Asia/Tokyo", "Asia/Tokyo"},
        {"America/St_Johns", "America/St_Johns"},
        {"EST5EDT", "EST5EDT"},
        {"", ""}, // empty is UTC to glibc, not the zone file
    };
    for (const Case &c : cases) {
        const std::string shown = c.zone ? *c.zone : "(unset)";
        KeptZone::set(c.zone);
        const std::vector<QString> before = datesOfSomeTimes();
        settleTimeZone();
        const char *now = std::getenv("TZ");
        ASSERT_NE(now, nullptr) << shown;
        EXPECT_EQ(std::string(now), c.settled) << shown;
        EXPECT_EQ(datesOfSomeTimes(), before) << shown;
    }
}

} // namespace
} // namespace zorvik
