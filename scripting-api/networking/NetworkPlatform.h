#pragma once
// The platform code the library's platform-dependent branches read (the application's, 8 on this
// build), through one function so tests can stand on another platform.
#include <optional>

namespace OrvaneEngine::Networking
{
int NetworkPlatform();
// Tests only: the code NetworkPlatform answers, or none for the application's own.
void SetNetworkPlatformForTests(std::optional<int> platform);
} // namespace OrvaneEngine::Networking
