/*
 * Checks the estimate of the time left and the texts that show progress. Times are passed in as
 * offsets from a fixed start, so no test waits or depends on the real clock. Byte counts are noted
 * before the step that carries the time, and the results are read after it.
 */
#include "platform/progressestimate.h"
#include "platform/texts.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace std::chrono_literals;

TEST(ProgressEstimate, TheTimeLeftComesOnceThePaceCanBeJudged)
{
    const ProgressEstimate::Clock::time_point start{};
    const struct {
        const char *what;
        std::chrono::milliseconds elapsed;
        // A `bytesDone` of -1 means `noteBytes` is not called for that case.
        qint64 done, total, bytesDone, bytesTotal;
        std::optional<qint64> left;
    } cases[] = {
        {"a quarter in 10 s: 30 s to go", 10s, 25, 100, -1, 0, 30},
        {"the first seconds say nothing", 1500ms, 50, 100, -1, 0, std::nullopt},
        {"under a hundredth says nothing", 60s, 0, 1000, -1, 0, std::nullopt},
        {"no total says nothing", 60s, 500, 0, -1, 0, std::nullopt},
        {"done says nothing", 60s, 100, 100, -1, 0, std::nullopt},
        // One large file: the count stands still, its bytes tell the pace.
        {"the bytes rule where their total is known", 20s, 0, 1, 1LL << 30, 4LL << 30, 60},
        {"bytes without a total fall back on the count", 10s, 50, 100, 123456, 0, 10},
    };
    for (const auto &c : cases) {
        ProgressEstimate estimate(start);
        if (c.bytesDone >= 0)
            estimate.noteBytes(c.bytesDone, c.bytesTotal);
        estimate.noteStep(c.done, c.total, start + c.elapsed);
        // The bytes case works out as 1 of 4 GiB in 20 s, leaving 3 GiB at the same pace: 60 s.
        EXPECT_EQ(estimate.secondsLeft(), c.left) << c.what;
    }
}

TEST(ProgressEstimate, TheDisplayShowsCountShareBytesNameAndTimeLeft)
{
    const ProgressEstimate::Clock::time_point start{};
    ProgressEstimate estimate(start);
    estimate.noteStep(0, 0, start);
    EXPECT_EQ(estimate.text(QStringLiteral("a.txt")), QStringLiteral("0\na.txt"));
    estimate.noteBytes(3LL << 20, 12LL << 20);
    // The share comes from the bytes, 3 of 12 MB, not from 3 of 40 items. At that pace 270 s
    // remain, shown as 5 minutes.
    estimate.noteStep(3, 40, start + 90s);
    EXPECT_EQ(estimate.text(QStringLiteral("写真/🎵.mp3")),
              QStringLiteral("3 / 40　3.0 MB / 12.0 MB（25%）\n写真/🎵.mp3\n残り約5分"));
    EXPECT_EQ(estimate.line(QStringLiteral("x")), QStringLiteral("3 / 40　3.0 MB / 12.0 MB（25%） 残り約5分 x"));
    ProgressEstimate list(start); // a list read counts only its bytes
    list.noteBytes(1 << 20, 4 << 20);
    list.noteStep(0, 0, start + 1s);
    // One second is too early for a time left, and the 0 of 0 count is dropped because bytes are
    // known.
    EXPECT_EQ(list.line(QString()), QStringLiteral("1.0 MB / 4.0 MB（25%）"));
    EXPECT_EQ(common_text::timeLeft(59), QStringLiteral("残り約59秒"));
    EXPECT_EQ(common_text::timeLeft(3 * 3600 + 20 * 60), QStringLiteral("残り約3時間20分"));
}
