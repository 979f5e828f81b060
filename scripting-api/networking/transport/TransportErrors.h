#pragma once
// The transport's error codes the library acts on.
#include <cstdint>

namespace OrvaneEngine::Networking::TransportError
{
inline constexpr uint8_t kOk = 0;
// The transport cannot take the packet now; a reliable channel retries it.
inline constexpr uint8_t kNoResources = 4;
inline constexpr uint8_t kTimeout = 6;
inline constexpr uint8_t kWrongOperation = 8;
} // namespace OrvaneEngine::Networking::TransportError
