/*
 * Answers the platform code from the test override while one is set, and otherwise asks
 * Application on each call.
 */
#include "scripting-api/networking/NetworkPlatform.h"

#include "scripting-api/Application.h"

namespace OrvaneEngine::Networking
{
namespace
{
std::optional<int> g_PlatformForTests;
}

int NetworkPlatform()
{
    return g_PlatformForTests.has_value() ? *g_PlatformForTests : Application::get_platform();
}

void SetNetworkPlatformForTests(std::optional<int> platform)
{
    g_PlatformForTests = platform;
}
} // namespace OrvaneEngine::Networking
