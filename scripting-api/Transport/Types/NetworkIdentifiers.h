#pragma once
// The identifiers of matches and relayed connections: a match (network), a participant in it
// (node), this client (source) and the application. Each has an invalid value; their text form
// is the decimal digits of the value.
#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking::Types
{
enum class NetworkID : uint64_t
{
    Invalid = UINT64_MAX,
};
enum class NodeID : uint16_t
{
    Invalid = 0,
};
enum class SourceID : uint64_t
{
    Invalid = UINT64_MAX,
};
enum class AppID : uint64_t
{
    Invalid = UINT64_MAX,
};

template<typename Id>
std::string ToString(Id id)
{
    return std::to_string(static_cast<uint64_t>(id));
}
} // namespace OrvaneEngine::Networking::Types
