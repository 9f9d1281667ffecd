#include "platform/timezone.h"

#include <cstdlib>
#include <ctime>

namespace zorvik {

void settleTimeZone()
{
    // glibc reads the zone from this very file when TZ is unset; the leading
    // colon names a file, not a rule, so no zone can read differently.
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

} // namespace zorvik
