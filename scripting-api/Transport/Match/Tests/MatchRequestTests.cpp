#include "scripting-api/Transport/Match/MatchRequests.h"

#include <gtest/gtest.h>

#include <functional>

namespace MatchRequestTests
{
namespace Match = OrvaneEngine::Networking::Match;
namespace Types = OrvaneEngine::Networking::Types;

Match::MatchAttributes Attributes(int count)
{
    Match::MatchAttributes attributes;
    for (int i = 0; i < count; ++i)
        attributes["key" + std::to_string(i)] = i;
    return attributes;
}

struct ValidityCase
{
    const char* what;
    std::function<bool()> check;
    bool valid;
};

TEST(MatchRequestTest, ValidityFollowsEachRequestsBounds)
{
    const std::vector<ValidityCase> cases = {
        {"a default request", [] { return Match::Request().IsValid(); }, true},
        {"an invalid app id",
         []
         {
             Match::Request r;
             r.appId = Types::AppID::Invalid;
             return r.IsValid();
         },
         false},
        {"an invalid source id",
         []
         {
             Match::Request r;
             r.sourceId = Types::SourceID::Invalid;
             return r.IsValid();
         },
         false},
        {"create of size 1",
         []
         {
             Match::CreateMatchRequest r;
             r.size = 1;
             return r.IsValid();
         },
         false},
        {"create of size 2",
         []
         {
             Match::CreateMatchRequest r;
             r.size = 2;
             return r.IsValid();
         },
         true},
        {"create of size 2 with 10 attributes",
         []
         {
             Match::CreateMatchRequest r;
             r.size = 2;
             r.matchAttributes = Attributes(10);
             return r.IsValid();
         },
         true},
        {"create of size 2 with 11 attributes",
         []
         {
             Match::CreateMatchRequest r;
             r.size = 2;
             r.matchAttributes = Attributes(11);
             return r.IsValid();
         },
         false},
        {"create with an invalid app id",
         []
         {
             Match::CreateMatchRequest r;
             r.size = 4;
             r.appId = Types::AppID::Invalid;
             return r.IsValid();
         },
         false},
        {"join of the invalid network",
         []
         {
             Match::JoinMatchRequest r;
             r.networkId = Types::NetworkID::Invalid;
             return r.IsValid();
         },
         false},
        {"join of network 0", [] { return Match::JoinMatchRequest().IsValid(); }, true},
        {"destroy of the invalid network",
         []
         {
             Match::DestroyMatchRequest r;
             r.networkId = Types::NetworkID::Invalid;
             return r.IsValid();
         },
         false},
        {"drop of node 0",
         []
         {
             Match::DropConnectionRequest r;
             r.networkId = Types::NetworkID{5};
             return r.IsValid();
         },
         false},
        {"drop of node 3",
         []
         {
             Match::DropConnectionRequest r;
             r.networkId = Types::NetworkID{5};
             r.nodeId = Types::NodeID{3};
             return r.IsValid();
         },
         true},
        {"drop in the invalid network",
         []
         {
             Match::DropConnectionRequest r;
             r.networkId = Types::NetworkID::Invalid;
             r.nodeId = Types::NodeID{3};
             return r.IsValid();
         },
         false},
        {"list of page size 0", [] { return Match::ListMatchRequest().IsValid(); }, false},
        {"list of page size 1",
         []
         {
             Match::ListMatchRequest r;
             r.pageSize = 1;
             return r.IsValid();
         },
         true},
        {"list of page size 1000",
         []
         {
             Match::ListMatchRequest r;
             r.pageSize = 1000;
             return r.IsValid();
         },
         true},
        {"list of page size 1001",
         []
         {
             Match::ListMatchRequest r;
             r.pageSize = 1001;
             return r.IsValid();
         },
         false},
        {"list with 4 + 3 + 3 filters",
         []
         {
             Match::ListMatchRequest r;
             r.pageSize = 10;
             r.matchAttributeFilterLessThan = Attributes(4);
             r.matchAttributeFilterEqualTo = Attributes(3);
             r.matchAttributeFilterGreaterThan = Attributes(3);
             return r.IsValid();
         },
         true},
        {"list with 4 + 4 + 3 filters",
         []
         {
             Match::ListMatchRequest r;
             r.pageSize = 10;
             r.matchAttributeFilterLessThan = Attributes(4);
             r.matchAttributeFilterEqualTo = Attributes(4);
             r.matchAttributeFilterGreaterThan = Attributes(3);
             return r.IsValid();
         },
         false},
        {"dedicated create skips the base check",
         []
         {
             Match::CreateDedicatedMatchRequest r;
             r.appId = Types::AppID::Invalid;
             return r.IsValid();
         },
         true},
        {"dedicated create with 11 attributes",
         []
         {
             Match::CreateDedicatedMatchRequest r;
             r.matchAttributes = Attributes(11);
             return r.IsValid();
         },
         false},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(c.check(), c.valid) << c.what;
}

TEST(MatchRequestTest, TextFormsShowWhetherSecretsAreSetButNeverThem)
{
    Match::CreateMatchRequest create;
    create.name = "arena";
    create.password = "hunter2-secret";
    create.accessTokenString = "c2VjcmV0LXRva2Vu";
    const std::string text = create.ToString();
    EXPECT_NE(text.find("arena"), std::string::npos);
    EXPECT_NE(text.find("password:set"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("c2VjcmV0"), std::string::npos);

    Match::JoinMatchRequest join;
    EXPECT_NE(join.ToString().find("password:empty"), std::string::npos);
    EXPECT_EQ(join.ToString().rfind("JoinMatchRequest [", 0), 0u); // the base request's text first
}
} // namespace MatchRequestTests
