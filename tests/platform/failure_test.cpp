/*
 * Checks how errno values become failure numbers with a readable reason, and how Result and Status
 * carry either success or a Failure.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace zorvik {
namespace {

TEST(FailureTest, ErrnoMapsOntoTheAnsweredConditions)
{
    struct Case {
        int error;
        FailureNumber expected;
    };
    // Errors with no condition of their own, such as EACCES and EEXIST, must end as Other, so that
    // callers do not take them for a missing file.
    const Case cases[] = {
        {ENOENT, FailureNumber::FileNotFound},      {ENOTDIR, FailureNumber::FileNotFound},
        {EINVAL, FailureNumber::InvalidArgument},   {ENAMETOOLONG, FailureNumber::InvalidArgument},
        {ENOMEDIUM, FailureNumber::DeviceUnavailable}, {EIO, FailureNumber::DeviceUnavailable},
        {ENXIO, FailureNumber::DeviceUnavailable},  {EACCES, FailureNumber::Other},
        {EEXIST, FailureNumber::Other},             {EISDIR, FailureNumber::Other},
    };
    for (const Case &c : cases) {
        const Failure failure = failureFromErrno(c.error, QStringLiteral("/some/path"));
        EXPECT_EQ(failure.number, c.expected) << std::strerror(c.error);
        EXPECT_TRUE(failure.reason.startsWith(QStringLiteral("/some/path: "))) << failure.reason.toStdString();
        // strerror answers in the encoding of the locale, hence fromLocal8Bit and not fromUtf8.
        EXPECT_TRUE(failure.reason.contains(QString::fromLocal8Bit(std::strerror(c.error))));
    }
}

TEST(FailureTest, ResultCarriesValueOrFailure)
{
    const Result<int> value = 7;
    // Stops the test before the dereference below if there is no value to read.
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 7);
    const Result<int> failed = Failure{FailureNumber::InvalidIndex, QStringLiteral("empty list")};
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.failure().is(FailureNumber::InvalidIndex));
    // A Status made without arguments means success; only one made from a Failure reports an
    // error.
    const Status done;
    EXPECT_TRUE(done.ok());
    const Status failedStatus = Failure{FailureNumber::FileNotFound, {}};
    EXPECT_FALSE(failedStatus.ok());
    EXPECT_EQ(failedStatus.failure().number, FailureNumber::FileNotFound);
}

} // namespace
} // namespace zorvik
