#include "scripting-api/Transport/Match/MatchRequests.h"

namespace OrvaneEngine::Networking::Match
{
namespace
{
size_t MatchAttributeCount(const std::optional<MatchAttributes>& attributes)
{
    return attributes ? attributes->size() : 0;
}

const char* SecretState(const std::string& secret)
{
    return secret.empty() ? "empty" : "set";
}

const char* RequestBoolText(bool value)
{
    return value ? "True" : "False";
}
} // namespace

bool Request::IsValid() const
{
    return appId != Types::AppID::Invalid && sourceId != Types::SourceID::Invalid;
}

std::string Request::ToString() const
{
    return "[" + Types::ToString(sourceId) + "]-SourceID:" + Types::ToString(sourceId) + ",projectId:" + projectId +
           ",appId:" + Types::ToString(appId) + ",accessToken:" + SecretState(accessTokenString) +
           ",domain:" + std::to_string(domain);
}

bool CreateMatchRequest::IsValid() const
{
    return Request::IsValid() && size >= 2 && MatchAttributeCount(matchAttributes) <= kMaxMatchAttributes;
}

std::string CreateMatchRequest::ToString() const
{
    return "CreateMatchRequest " + Request::ToString() + ",name:" + name + ",size:" + std::to_string(size) +
           ",advertise:" + RequestBoolText(advertise) + ",password:" + SecretState(password) +
           ",elo:" + std::to_string(eloScore) + ",attributes:" + std::to_string(MatchAttributeCount(matchAttributes));
}

bool JoinMatchRequest::IsValid() const
{
    return Request::IsValid() && networkId != Types::NetworkID::Invalid;
}

std::string JoinMatchRequest::ToString() const
{
    return "JoinMatchRequest " + Request::ToString() + ",networkId:" + Types::ToString(networkId) +
           ",password:" + SecretState(password) + ",elo:" + std::to_string(eloScore);
}

bool DestroyMatchRequest::IsValid() const
{
    return Request::IsValid() && networkId != Types::NetworkID::Invalid;
}

std::string DestroyMatchRequest::ToString() const
{
    return "DestroyMatchRequest " + Request::ToString() + ",networkId:" + Types::ToString(networkId);
}

bool DropConnectionRequest::IsValid() const
{
    return Request::IsValid() && networkId != Types::NetworkID::Invalid && nodeId != Types::NodeID::Invalid;
}

std::string DropConnectionRequest::ToString() const
{
    return "DropConnectionRequest " + Request::ToString() + ",networkId:" + Types::ToString(networkId) +
           ",nodeId:" + Types::ToString(nodeId);
}

bool ListMatchRequest::IsValid() const
{
    const size_t filters = MatchAttributeCount(matchAttributeFilterLessThan) + MatchAttributeCount(matchAttributeFilterEqualTo) +
                           MatchAttributeCount(matchAttributeFilterGreaterThan);
    return Request::IsValid() && pageSize >= 1 && pageSize <= 1000 && filters <= kMaxMatchAttributes;
}

std::string ListMatchRequest::ToString() const
{
    return "ListMatchRequest " + Request::ToString() + ",pageSize:" + std::to_string(pageSize) +
           ",pageNum:" + std::to_string(pageNum) + ",nameFilter:" + nameFilter +
           ",includePasswordMatches:" + RequestBoolText(includePasswordMatches) + ",elo:" + std::to_string(eloScore);
}

bool CreateDedicatedMatchRequest::IsValid() const
{
    return MatchAttributeCount(matchAttributes) <= kMaxMatchAttributes;
}

std::string CreateDedicatedMatchRequest::ToString() const
{
    return "CreateDedicatedMatchRequest " + Request::ToString() + ",name:" + name + ",size:" + std::to_string(size) +
           ",advertise:" + RequestBoolText(advertise) + ",password:" + SecretState(password);
}

std::string StopDedicatedMatchRequest::ToString() const
{
    return "StopDedicatedMatchRequest " + Request::ToString() + ",networkId:" + Types::ToString(networkId);
}

std::string CreateOrJoinMatchRequest::ToString() const
{
    return "CreateOrJoinMatchRequest " + Request::ToString();
}
} // namespace OrvaneEngine::Networking::Match
