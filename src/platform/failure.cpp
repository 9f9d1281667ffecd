/*
 * Sorts an errno value into one of the few failure numbers the actions tell apart, with the
 * caller's subject and the system's message joined as the reason.
 */
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

namespace zorvik {

Failure failureFromErrno(int errorNumber, const QString &what)
{
    const QString reason = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber));
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return {FailureNumber::FileNotFound, reason};
    case EINVAL:
    case ENAMETOOLONG:
        return {FailureNumber::InvalidArgument, reason};
    case ENOMEDIUM:
    case ENXIO:
    case EIO:
        return {FailureNumber::DeviceUnavailable, reason};
    default:
        // EACCES and the EISDIR that fileFactsAt passes for a folder both land here, so only the
        // reason text still tells them apart.
        return {FailureNumber::Other, reason};
    }
}

} // namespace zorvik
