#pragma once
// What a caller asks of the match-making service. Every field starts at its default (0, false,
// empty, absent); IsValid says whether the service could accept the request, and the client
// itself does not check it before sending. The text forms never show a password or a token,
// only whether one is set.
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace OrvaneEngine::Networking::Match
{
using MatchAttributes = std::map<std::string, int64_t>;

// The attribute maps' bound: the service takes at most this many entries per request.
inline constexpr size_t kMaxMatchAttributes = 10;

class Request
{
public:
    virtual ~Request() = default;
    Types::SourceID sourceId{};
    std::string projectId;
    Types::AppID appId{};
    std::string accessTokenString;
    int domain = 0;

    virtual bool IsValid() const;
    virtual std::string ToString() const;
};

class CreateMatchRequest : public Request
{
public:
    std::string name;
    uint32_t size = 0;
    std::string publicAddress;
    std::string privateAddress;
    int eloScore = 0;
    bool advertise = false;
    std::string password;
    std::optional<MatchAttributes> matchAttributes;

    bool IsValid() const override;
    std::string ToString() const override;
};

class JoinMatchRequest : public Request
{
public:
    Types::NetworkID networkId{};
    std::string publicAddress;
    std::string privateAddress;
    int eloScore = 0;
    std::string password;

    bool IsValid() const override;
    std::string ToString() const override;
};

class DestroyMatchRequest : public Request
{
public:
    Types::NetworkID networkId{};

    bool IsValid() const override;
    std::string ToString() const override;
};

class DropConnectionRequest : public Request
{
public:
    Types::NetworkID networkId{};
    Types::NodeID nodeId{};

    bool IsValid() const override;
    std::string ToString() const override;
};

class ListMatchRequest : public Request
{
public:
    int pageSize = 0;
    int pageNum = 0;
    std::string nameFilter;
    bool includePasswordMatches = false;
    int eloScore = 0;
    std::optional<MatchAttributes> matchAttributeFilterLessThan;
    std::optional<MatchAttributes> matchAttributeFilterEqualTo;
    std::optional<MatchAttributes> matchAttributeFilterGreaterThan;

    bool IsValid() const override;
    std::string ToString() const override;
};

// Kept for dedicated servers; this client sends neither.
class CreateDedicatedMatchRequest : public Request
{
public:
    std::string name;
    uint32_t size = 0;
    bool advertise = false;
    std::string password;
    std::string publicAddress;
    std::string privateAddress;
    int eloScore = 0;
    std::optional<MatchAttributes> matchAttributes;

    // Only the attribute bound: the base check does not apply.
    bool IsValid() const override;
    std::string ToString() const override;
};

class StopDedicatedMatchRequest : public Request
{
public:
    Types::NetworkID networkId{};
    std::string ToString() const override;
};

class CreateOrJoinMatchRequest : public Request
{
public:
    std::string ToString() const override;
};
} // namespace OrvaneEngine::Networking::Match
