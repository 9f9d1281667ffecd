#include "platform/platformservices.h"

namespace zorvik {

// Every caller shares one PlatformServices, built on the first call.
PlatformServices &systemServices()
{
    static PlatformServices services;
    return services;
}

} // namespace zorvik
