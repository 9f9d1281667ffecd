/*
 * Checks the text that a byte count is shown as, with rows on both sides of each change of unit.
 */
#include "listfile/sizetext.h"

#include <gtest/gtest.h>

namespace zorvik {
namespace {

TEST(SizeText, FollowsTheThresholdsAndRoundsHalfUp)
{
    // 1024 still counts in bytes and 1025 is 1KB. Kilobytes drop their fraction, so 2047 gives
    // 1KB, while MB and GB round to one decimal.
    const struct {
        std::int64_t length;
        const char *text;
    } cases[] = {
        {0, "0B"},
        {1024, "1024B"},
        {1025, "1KB"},
        {2047, "1KB"},
        {1024000, "1000KB"},
        {1024001, "1.0MB"},
        {1075200, "1.1MB"},
        {1536000, "1.5MB"},
        {1024000000, "1000.0MB"},
        {1024000001, "1.0GB"},
        {2147483647, "2.1GB"},
        // 2 GiB and more follow the same rule.
        {2147483648LL, "2.1GB"},
        {4294967296LL, "4.2GB"},
        {4505600000LL, "4.4GB"},
        {1075200000LL, "1.1GB"}, // exactly 1.05: half rounds up
        {1126400000000LL, "1100.0GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sizeText(c.length), QString::fromLatin1(c.text)) << c.length;
}

} // namespace
} // namespace zorvik
