#pragma once
// The match-making service's replies, parsed from its JSON objects. Each Parse first runs its
// base's, then reads its own fields in a fixed order; a missing key or a value that does not
// convert raises, leaving the fields read before it filled. A reply with "success" false
// raises with the service's explanation, after filling success and extendedInfo. Text forms
// never show an access token, only whether one is set.
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking::Match
{
// The JSON keys the client and the service share; a field that several replies carry has one
// key everywhere.
namespace Keys
{
inline constexpr const char* kSuccess = "success";
inline constexpr const char* kExtendedInfo = "extendedInfo";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kPort = "port";
inline constexpr const char* kNetworkId = "networkId";
inline constexpr const char* kAccessToken = "accessTokenString";
inline constexpr const char* kNodeId = "nodeId";
inline constexpr const char* kUsingRelay = "usingRelay";
inline constexpr const char* kMatches = "matches";
inline constexpr const char* kName = "name";
inline constexpr const char* kMaxSize = "maxSize";
inline constexpr const char* kCurrentSize = "currentSize";
inline constexpr const char* kIsPrivate = "isPrivate";
inline constexpr const char* kDirectConnectInfos = "directConnectInfos";
inline constexpr const char* kPublicAddress = "publicAddress";
inline constexpr const char* kPrivateAddress = "privateAddress";
} // namespace Keys

class ResponseBase
{
public:
    virtual ~ResponseBase() = default;
    // Fills the object from a JSON value; raises on a missing key or a bad value.
    virtual void Parse(const JSONValue& value) = 0;
    virtual std::string ToString() const = 0;

    // The readers take the key and the object; the value under the key must be there (else an
    // error whose message begins with the key). Numbers, digit strings and booleans convert as
    // the runtime converts them: out of range raises the overflow error, other text the format
    // error, objects and lists the cast error.
    static std::optional<std::string> ParseJSONString(const char* key, const JSONValue& object);
    static int16_t ParseJSONInt16(const char* key, const JSONValue& object);
    static int32_t ParseJSONInt32(const char* key, const JSONValue& object);
    static int64_t ParseJSONInt64(const char* key, const JSONValue& object);
    static uint16_t ParseJSONUInt16(const char* key, const JSONValue& object);
    static uint32_t ParseJSONUInt32(const char* key, const JSONValue& object);
    static uint64_t ParseJSONUInt64(const char* key, const JSONValue& object);
    static bool ParseJSONBool(const char* key, const JSONValue& object);
    // Dates are not carried: always raises.
    [[noreturn]] static void ParseJSONDateTime(const char* key, const JSONValue& object);
    static std::vector<std::string> ParseJSONListOfStrings(const char* key, const JSONValue& object);
    template<class T>
    static std::vector<T> ParseJSONList(const char* key, const JSONValue& object)
    {
        const JSONValue& list = ListEntry(key, object);
        std::vector<T> out;
        out.reserve(list.Size());
        for (const JSONValue& element : list.GetArray())
        {
            RequireObject(key, element);
            out.emplace_back();
            out.back().Parse(element);
        }
        return out;
    }

protected:
    static const JSONValue& Entry(const char* key, const JSONValue& object);
    static const JSONValue& ListEntry(const char* key, const JSONValue& object);
    static void RequireObject(const char* what, const JSONValue& value);
};

class Response : public ResponseBase
{
public:
    bool success = false;
    std::string extendedInfo;

    void Parse(const JSONValue& value) override;
    std::string ToString() const override;
};

class BasicResponse : public Response
{
public:
    std::string ToString() const override;
};

// The reply to a create or a join: where the match's relay is and this node's place in it.
class MatchPlacementResponse : public Response
{
public:
    std::string address;
    int port = 0;
    Types::NetworkID networkId{};
    std::string accessTokenString;
    Types::NodeID nodeId{};
    bool usingRelay = false;

    void Parse(const JSONValue& value) override;
    std::string ToString() const override;

protected:
    virtual const char* TypeName() const = 0;
};

class CreateMatchResponse : public MatchPlacementResponse
{
protected:
    const char* TypeName() const override { return "CreateMatchResponse"; }
};

class JoinMatchResponse : public MatchPlacementResponse
{
protected:
    const char* TypeName() const override { return "JoinMatchResponse"; }
};

class CreateDedicatedMatchResponse : public Response
{
public:
    std::string address;
    int port = 0;
    std::string accessTokenString;
    Types::NetworkID networkId{};
    Types::NodeID nodeId{};

    void Parse(const JSONValue& value) override;
    std::string ToString() const override;
};

class StopDedicatedMatchResponse : public Response
{
public:
    std::string ToString() const override;
};

class MatchDirectConnectInfo : public ResponseBase
{
public:
    Types::NodeID nodeId{};
    std::string publicAddress;
    std::string privateAddress;

    void Parse(const JSONValue& value) override;
    std::string ToString() const override;
};

class MatchDesc : public ResponseBase
{
public:
    Types::NetworkID networkId{};
    std::string name;
    int averageEloScore = 0;
    int maxSize = 0;
    int currentSize = 0;
    bool isPrivate = false;
    std::map<std::string, int64_t> matchAttributes;
    Types::NodeID hostNodeId{};
    std::vector<MatchDirectConnectInfo> directConnectInfos;

    // Leaves the Elo score, the attributes and the host node at their defaults.
    void Parse(const JSONValue& value) override;
    std::string ToString() const override;
};

class ListMatchResponse : public Response
{
public:
    ListMatchResponse() = default;
    explicit ListMatchResponse(std::vector<MatchDesc> list) : matches(std::move(list)) {}
    std::vector<MatchDesc> matches;

    void Parse(const JSONValue& value) override;
    std::string ToString() const override;
};
} // namespace OrvaneEngine::Networking::Match
