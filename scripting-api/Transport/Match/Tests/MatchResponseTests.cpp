#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/Transport/Match/MatchResponses.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace MatchResponseTests
{
namespace Match = OrvaneEngine::Networking::Match;
namespace Types = OrvaneEngine::Networking::Types;

// Parses the text into the response; the error's message when Parse raised, else none.
std::optional<std::string> ParseInto(Match::ResponseBase& response, const std::string& json)
{
    JSONRead reader(json.c_str(), 0, kMemTempAlloc, false);
    EXPECT_FALSE(reader.HasParseError()) << json;
    try
    {
        response.Parse(reader.GetRoot());
    }
    catch (const MonoException& error)
    {
        return error.GetMessage();
    }
    return std::nullopt;
}


std::string Placement(const std::string& tail)
{
    return R"({"success":true,"extendedInfo":"","address":"127.0.0.1","port":9000,"networkId":4200,)"
           R"("accessTokenString":"AAAAAQ==","nodeId":3)" +
           tail + "}";
}

TEST(MatchResponseTest, ACreateReplyFillsEveryFieldAndMakesAMatchInfo)
{
    Match::CreateMatchResponse response;
    std::vector<uint8_t> token(64, 0);
    token[10] = 7;
    const std::string tokenText = Types::Base64Encode(token.data(), token.size());
    EXPECT_EQ(ParseInto(response, R"({"success":true,"extendedInfo":"ok","address":"127.0.0.1","port":"9001",)"
                                  R"("networkId":18446744073709551614,"accessTokenString":")" +
                                      tokenText + R"(","nodeId":65535,"usingRelay":"True"})"),
              std::nullopt);
    EXPECT_TRUE(response.success);
    EXPECT_EQ(response.extendedInfo, "ok");
    EXPECT_EQ(response.address, "127.0.0.1");
    EXPECT_EQ(response.port, 9001);
    EXPECT_EQ(response.networkId, Types::NetworkID{18446744073709551614ull});
    EXPECT_EQ(response.nodeId, Types::NodeID{65535});
    EXPECT_TRUE(response.usingRelay);
    EXPECT_EQ(response.ToString().find(tokenText), std::string::npos);

    const OrvaneEngine::Networking::MatchInfo info(response);
    EXPECT_EQ(info.port, 9001);
    EXPECT_EQ(info.networkId, response.networkId);
    EXPECT_TRUE(info.accessToken.IsValid());
    EXPECT_EQ(*info.accessToken.get_array(), token);
}

TEST(MatchResponseTest, AFailedReplyRaisesWithTheServicesExplanationAfterFillingTheResult)
{
    Match::JoinMatchResponse response;
    const std::optional<std::string> error =
        ParseInto(response, R"({"success":false,"extendedInfo":"the match is full"})");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("the match is full"), std::string::npos);
    EXPECT_FALSE(response.success);
    EXPECT_EQ(response.extendedInfo, "the match is full");
}

TEST(MatchResponseTest, AMissingKeyRaisesNamingItAndKeepsTheFieldsReadBefore)
{
    Match::JoinMatchResponse response;
    const std::optional<std::string> error =
        ParseInto(response, R"({"success":true,"extendedInfo":"","address":"10.1.1.1","port":77})");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->rfind("networkId", 0), 0u) << *error;
    EXPECT_EQ(response.address, "10.1.1.1");
    EXPECT_EQ(response.port, 77);
    EXPECT_EQ(response.networkId, Types::NetworkID{});
}

struct ConversionCase
{
    const char* value;
    std::optional<int64_t> expected; // none: raises
    const char* errorPiece;
};

TEST(MatchResponseTest, NumbersConvertAsTheRuntimeConvertsThem)
{
    const std::vector<ConversionCase> cases = {
        {"12", 12, ""},
        {"\" 12 \"", 12, ""},
        {"\"+12\"", 12, ""},
        {"-7", -7, ""},
        {"12.5", 12, ""}, // half to even
        {"13.5", 14, ""},
        {"true", 1, ""},
        {"null", 0, ""},
        {"2147483647", 2147483647, ""},
        {"2147483648", std::nullopt, "too large or too small for an Int32"},
        {"-2147483649", std::nullopt, "too large or too small for an Int32"},
        {"2147483647.6", std::nullopt, "too large or too small for an Int32"},
        {"1e300", std::nullopt, "too large or too small"},
        {"\"99999999999\"", std::nullopt, "too large or too small"},
        {"\"12x\"", std::nullopt, "not in a correct format"},
        {"\"\"", std::nullopt, "not in a correct format"},
        {"{}", std::nullopt, "Unable to cast"},
        {"[1]", std::nullopt, "Unable to cast"},
    };
    for (const ConversionCase& c : cases)
    {
        const std::string json = std::string(R"({"v":)") + c.value + "}";
        JSONRead reader(json.c_str(), 0, kMemTempAlloc, false);
        ASSERT_FALSE(reader.HasParseError()) << json;
        std::optional<int64_t> got;
        std::string message;
        try
        {
            got = Match::ResponseBase::ParseJSONInt32("v", reader.GetRoot());
        }
        catch (const MonoException& error)
        {
            message = error.GetMessage();
        }
        EXPECT_EQ(got, c.expected) << c.value;
        if (!c.expected)
        {
            EXPECT_NE(message.find(c.errorPiece), std::string::npos) << c.value << ": " << message;
        }
    }
}

TEST(MatchResponseTest, UnsignedAndBooleanReadersKeepTheirRanges)
{
    const std::string json =
        R"({"neg":-1,"big":65536,"max":65535,"word":"yes","t":" TRUE ","zero":0,"two":2.5,"u64":18446744073709551615})";
    JSONRead reader(json.c_str(), 0, kMemTempAlloc, false);
    const JSONValue& root = reader.GetRoot();
    EXPECT_THROW(Match::ResponseBase::ParseJSONUInt16("neg", root), System::OverflowException);
    EXPECT_THROW(Match::ResponseBase::ParseJSONUInt16("big", root), System::OverflowException);
    EXPECT_EQ(Match::ResponseBase::ParseJSONUInt16("max", root), 65535);
    EXPECT_THROW(Match::ResponseBase::ParseJSONUInt64("neg", root), System::OverflowException);
    EXPECT_EQ(Match::ResponseBase::ParseJSONUInt64("u64", root), UINT64_MAX);
    EXPECT_THROW(Match::ResponseBase::ParseJSONInt64("u64", root), System::OverflowException);
    EXPECT_THROW(Match::ResponseBase::ParseJSONBool("word", root), System::FormatException);
    EXPECT_TRUE(Match::ResponseBase::ParseJSONBool("t", root));
    EXPECT_FALSE(Match::ResponseBase::ParseJSONBool("zero", root));
    EXPECT_TRUE(Match::ResponseBase::ParseJSONBool("two", root));
    EXPECT_EQ(Match::ResponseBase::ParseJSONString("max", root), std::nullopt); // not a string
    EXPECT_THROW(Match::ResponseBase::ParseJSONDateTime("max", root), System::FormatException);
}

TEST(MatchResponseTest, ListsRequireListsOfTheirElementKind)
{
    const std::string json = R"({"names":["a","b"],"mixed":["a",1],"notList":{"a":1},"objects":[{"nodeId":2,)"
                             R"("publicAddress":"p","privateAddress":"q"},3]})";
    JSONRead reader(json.c_str(), 0, kMemTempAlloc, false);
    const JSONValue& root = reader.GetRoot();
    EXPECT_EQ(Match::ResponseBase::ParseJSONListOfStrings("names", root), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(Match::ResponseBase::ParseJSONListOfStrings("mixed", root), System::InvalidCastException);
    try
    {
        Match::ResponseBase::ParseJSONList<Match::MatchDirectConnectInfo>("notList", root);
        ADD_FAILURE() << "a map is no list";
    }
    catch (const MonoException& error)
    {
        EXPECT_EQ(error.GetMessage().rfind("notList", 0), 0u);
    }
    EXPECT_THROW(Match::ResponseBase::ParseJSONList<Match::MatchDirectConnectInfo>("objects", root),
                 System::FormatException);
}

TEST(MatchResponseTest, AListReplyReadsDescriptionsButLeavesEloAttributesAndHostAtDefaults)
{
    Match::ListMatchResponse response;
    EXPECT_EQ(ParseInto(response, R"({"success":true,"extendedInfo":"","matches":[)"
                                  R"({"networkId":7,"name":"arena","maxSize":4,"currentSize":2,"isPrivate":true,)"
                                  R"("averageEloScore":1500,"hostNodeId":9,"matchAttributes":{"a":1},)"
                                  R"("directConnectInfos":[{"nodeId":1,"publicAddress":"1.2.3.4:5",)"
                                  R"("privateAddress":"10.0.0.1:5"}]},)"
                                  R"({"networkId":8,"name":"b","maxSize":2,"currentSize":1,"isPrivate":false,)"
                                  R"("directConnectInfos":[]}]})"),
              std::nullopt);
    ASSERT_EQ(response.matches.size(), 2u);
    const Match::MatchDesc& first = response.matches[0];
    EXPECT_EQ(first.networkId, Types::NetworkID{7});
    EXPECT_EQ(first.name, "arena");
    EXPECT_EQ(first.maxSize, 4);
    EXPECT_EQ(first.currentSize, 2);
    EXPECT_TRUE(first.isPrivate);
    EXPECT_EQ(first.averageEloScore, 0);
    EXPECT_TRUE(first.matchAttributes.empty());
    EXPECT_EQ(first.hostNodeId, Types::NodeID{0});
    ASSERT_EQ(first.directConnectInfos.size(), 1u);
    EXPECT_EQ(first.directConnectInfos[0].publicAddress, "1.2.3.4:5");
    EXPECT_EQ(first.directConnectInfos[0].privateAddress, "10.0.0.1:5");
    EXPECT_TRUE(response.matches[1].directConnectInfos.empty());
}

TEST(MatchResponseTest, AValueThatIsNoObjectLeavesTheResultAloneAndRaisesForOwnFields)
{
    Match::BasicResponse basic;
    EXPECT_EQ(ParseInto(basic, "[1,2]"), std::nullopt); // only the result, which an array lacks
    EXPECT_FALSE(basic.success);

    Match::CreateMatchResponse create;
    const std::optional<std::string> error = ParseInto(create, "[1,2]");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("CreateMatchResponse"), std::string::npos);
    EXPECT_FALSE(create.success);
    // The placement reply with every key is complete.
    Match::JoinMatchResponse join;
    EXPECT_EQ(ParseInto(join, Placement(R"(,"usingRelay":false)")), std::nullopt);
    EXPECT_EQ(join.nodeId, Types::NodeID{3});
}
} // namespace MatchResponseTests
