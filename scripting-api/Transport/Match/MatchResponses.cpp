#include "scripting-api/Transport/Match/MatchResponses.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace OrvaneEngine::Networking::Match
{
namespace
{
const char* JSONKindName(const JSONValue& value)
{
    if (value.IsObject())
        return "object";
    if (value.IsArray())
        return "list";
    return "value";
}

std::string TrimmedJSONText(const JSONValue& text)
{
    std::string s(text.GetString(), text.GetStringLength());
    const char* space = " \t\r\n";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// The runtime's checked conversion of a JSON entry to an integer type: booleans are 1 and 0,
// null is 0, fractions round half to even, digit text parses; anything out of range overflows.
template<class T>
T ConvertJSONInteger(const JSONValue& value, const char* typeName)
{
    const std::string overflow = std::string("Value was either too large or too small for an ") + typeName + ".";
    if (value.IsNull())
        return 0;
    if (value.IsBool())
        return value.GetBool() ? 1 : 0;
    if (value.IsInt64())
    {
        const int64_t v = value.GetInt64();
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            throw System::OverflowException(overflow);
        return static_cast<T>(v);
    }
    if (value.IsUint64())
    {
        const uint64_t v = value.GetUint64();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            throw System::OverflowException(overflow);
        return static_cast<T>(v);
    }
    if (value.IsNumber())
    {
        const double rounded = std::nearbyint(value.GetDouble()); // the default rounding: half to even
        // The bounds as doubles: the upper one is exclusive, since max() itself may round up.
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double high = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (!std::isfinite(rounded) || rounded < low || rounded >= high)
            throw System::OverflowException(overflow);
        return static_cast<T>(rounded);
    }
    if (value.IsString())
    {
        std::string text = TrimmedJSONText(value);
        if (!text.empty() && text[0] == '+')
            text.erase(0, 1);
        T out{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (error == std::errc::result_out_of_range)
            throw System::OverflowException(overflow);
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            throw System::FormatException("Input string was not in a correct format.");
        return out;
    }
    throw System::InvalidCastException(std::string("Unable to cast a JSON ") + JSONKindName(value) + " to " + typeName +
                                       ".");
}

std::string ResponseTokenState(const std::string& token)
{
    return token.empty() ? "none" : "set";
}
} // namespace

const JSONValue& ResponseBase::Entry(const char* key, const JSONValue& object)
{
    if (object.IsObject())
    {
        const size_t length = std::strlen(key);
        for (const auto& member : object.GetObject())
            if (member.name.GetStringLength() == length && std::memcmp(member.name.GetString(), key, length) == 0)
                return member.value;
    }
    throw System::FormatException(std::string(key) + " value missing from the reply");
}

const JSONValue& ResponseBase::ListEntry(const char* key, const JSONValue& object)
{
    const JSONValue& list = Entry(key, object);
    if (!list.IsArray())
        throw System::FormatException(std::string(key) + " is not a list in the reply");
    return list;
}

void ResponseBase::RequireObject(const char* what, const JSONValue& value)
{
    if (!value.IsObject())
        throw System::FormatException(std::string(what) + ": a JSON " + JSONKindName(value) + " where an object belongs");
}

std::optional<std::string> ResponseBase::ParseJSONString(const char* key, const JSONValue& object)
{
    const JSONValue& entry = Entry(key, object);
    if (!entry.IsString())
        return std::nullopt;
    return std::string(entry.GetString(), entry.GetStringLength());
}

int16_t ResponseBase::ParseJSONInt16(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<int16_t>(Entry(key, object), "Int16");
}
int32_t ResponseBase::ParseJSONInt32(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<int32_t>(Entry(key, object), "Int32");
}
int64_t ResponseBase::ParseJSONInt64(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<int64_t>(Entry(key, object), "Int64");
}
uint16_t ResponseBase::ParseJSONUInt16(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<uint16_t>(Entry(key, object), "UInt16");
}
uint32_t ResponseBase::ParseJSONUInt32(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<uint32_t>(Entry(key, object), "UInt32");
}
uint64_t ResponseBase::ParseJSONUInt64(const char* key, const JSONValue& object)
{
    return ConvertJSONInteger<uint64_t>(Entry(key, object), "UInt64");
}

bool ResponseBase::ParseJSONBool(const char* key, const JSONValue& object)
{
    const JSONValue& entry = Entry(key, object);
    if (entry.IsNull())
        return false;
    if (entry.IsBool())
        return entry.GetBool();
    if (entry.IsNumber())
        return entry.GetDouble() != 0.0;
    if (entry.IsString())
    {
        std::string text = TrimmedJSONText(entry);
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        throw System::FormatException("String was not recognized as a valid Boolean.");
    }
    throw System::InvalidCastException(std::string("Unable to cast a JSON ") + JSONKindName(entry) + " to Boolean.");
}

void ResponseBase::ParseJSONDateTime(const char* key, const JSONValue&)
{
    throw System::FormatException(std::string(key) + ": dates are not supported");
}

std::vector<std::string> ResponseBase::ParseJSONListOfStrings(const char* key, const JSONValue& object)
{
    const JSONValue& list = ListEntry(key, object);
    std::vector<std::string> out;
    out.reserve(list.Size());
    for (const JSONValue& element : list.GetArray())
    {
        if (!element.IsString())
            throw System::InvalidCastException(std::string(key) + ": a list element is not a string");
        out.emplace_back(element.GetString(), element.GetStringLength());
    }
    return out;
}

void Response::Parse(const JSONValue& value)
{
    if (!value.IsObject())
        return;
    success = ParseJSONBool(Keys::kSuccess, value);
    extendedInfo = ParseJSONString(Keys::kExtendedInfo, value).value_or("");
    if (!success)
        throw System::FormatException("The match-making request failed: " + extendedInfo);
}

std::string Response::ToString() const
{
    return std::string("success:") + (success ? "True" : "False") + ",extendedInfo:" + extendedInfo;
}

std::string BasicResponse::ToString() const
{
    return "BasicResponse [" + Response::ToString() + "]";
}

void MatchPlacementResponse::Parse(const JSONValue& value)
{
    Response::Parse(value);
    RequireObject(TypeName(), value);
    address = ParseJSONString(Keys::kAddress, value).value_or("");
    port = ParseJSONInt32(Keys::kPort, value);
    networkId = static_cast<Types::NetworkID>(ParseJSONUInt64(Keys::kNetworkId, value));
    accessTokenString = ParseJSONString(Keys::kAccessToken, value).value_or("");
    nodeId = static_cast<Types::NodeID>(ParseJSONUInt16(Keys::kNodeId, value));
    usingRelay = ParseJSONBool(Keys::kUsingRelay, value);
}

std::string MatchPlacementResponse::ToString() const
{
    return std::string(TypeName()) + " [" + Response::ToString() + "]-address:" + address +
           ",port:" + std::to_string(port) + ",networkId:" + Types::ToString(networkId) +
           ",accessToken:" + ResponseTokenState(accessTokenString) + ",nodeId:" + Types::ToString(nodeId) +
           ",usingRelay:" + (usingRelay ? "True" : "False");
}

void CreateDedicatedMatchResponse::Parse(const JSONValue& value)
{
    Response::Parse(value);
    RequireObject("CreateDedicatedMatchResponse", value);
    address = ParseJSONString(Keys::kAddress, value).value_or("");
    port = ParseJSONInt32(Keys::kPort, value);
    accessTokenString = ParseJSONString(Keys::kAccessToken, value).value_or("");
    networkId = static_cast<Types::NetworkID>(ParseJSONUInt64(Keys::kNetworkId, value));
    nodeId = static_cast<Types::NodeID>(ParseJSONUInt16(Keys::kNodeId, value));
}

std::string CreateDedicatedMatchResponse::ToString() const
{
    return "CreateDedicatedMatchResponse [" + Response::ToString() + "]-address:" + address +
           ",port:" + std::to_string(port) + ",networkId:" + Types::ToString(networkId) +
           ",accessToken:" + ResponseTokenState(accessTokenString) + ",nodeId:" + Types::ToString(nodeId);
}

std::string StopDedicatedMatchResponse::ToString() const
{
    return "StopDedicatedMatchResponse [" + Response::ToString() + "]";
}

void MatchDirectConnectInfo::Parse(const JSONValue& value)
{
    RequireObject("MatchDirectConnectInfo", value);
    nodeId = static_cast<Types::NodeID>(ParseJSONUInt16(Keys::kNodeId, value));
    publicAddress = ParseJSONString(Keys::kPublicAddress, value).value_or("");
    privateAddress = ParseJSONString(Keys::kPrivateAddress, value).value_or("");
}

std::string MatchDirectConnectInfo::ToString() const
{
    return "MatchDirectConnectInfo-nodeId:" + Types::ToString(nodeId) + ",publicAddress:" + publicAddress +
           ",privateAddress:" + privateAddress;
}

void MatchDesc::Parse(const JSONValue& value)
{
    RequireObject("MatchDesc", value);
    networkId = static_cast<Types::NetworkID>(ParseJSONUInt64(Keys::kNetworkId, value));
    name = ParseJSONString(Keys::kName, value).value_or("");
    maxSize = ParseJSONInt32(Keys::kMaxSize, value);
    currentSize = ParseJSONInt32(Keys::kCurrentSize, value);
    isPrivate = ParseJSONBool(Keys::kIsPrivate, value);
    directConnectInfos = ParseJSONList<MatchDirectConnectInfo>(Keys::kDirectConnectInfos, value);
}

std::string MatchDesc::ToString() const
{
    return "MatchDesc-networkId:" + Types::ToString(networkId) + ",name:" + name +
           ",averageEloScore:" + std::to_string(averageEloScore) + ",maxSize:" + std::to_string(maxSize) +
           ",currentSize:" + std::to_string(currentSize) + ",isPrivate:" + (isPrivate ? "True" : "False") +
           ",directConnectInfos:" + std::to_string(directConnectInfos.size());
}

void ListMatchResponse::Parse(const JSONValue& value)
{
    Response::Parse(value);
    RequireObject("ListMatchResponse", value);
    matches = ParseJSONList<MatchDesc>(Keys::kMatches, value);
}

std::string ListMatchResponse::ToString() const
{
    return "ListMatchResponse [" + Response::ToString() + "]-matches:" + std::to_string(matches.size());
}
} // namespace OrvaneEngine::Networking::Match
