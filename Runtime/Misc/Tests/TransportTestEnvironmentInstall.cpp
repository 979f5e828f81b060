// This test program joins the transport thread before main returns.
#include "Platform/URLLoading/Testing/TransportTestEnvironment.h"

namespace
{
[[maybe_unused]] const bool s_EngineTransportEnvironment = URLLoadingTesting::InstallTransportTestEnvironment();
}
