/*
 * Checks the lookup of an address's region, with a handler standing in for the network, and the
 * conversion of a number to dotted text. The fixture resets the translator and installs a URL
 * template before each of its tests. Answer sets the response and records the requests, so a test
 * can count how often the service was asked.
 */
#include "Platform/URLLoading/BlockingRequest.h"
#include "game/Base/IpTranslate.h"
#include "game/GameContent/Config/CommonConfigString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Base::IpTranslate;

namespace
{
class IpRegion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IpTranslate::ResetForTests();
        GameContent::Config::SetCommonConfigStringForTests(IpTranslate::kUrlTemplateKey,
                                                           "http://127.0.0.1:9/region?ip={0}");
    }
    void TearDown() override
    {
        URLLoading::SetBlockingRequestHandler(nullptr);
        GameContent::Config::ResetCommonConfigStringsForTests();
        IpTranslate::ResetForTests();
    }
    void Answer(URLLoading::BlockingResponse response)
    {
        // The handler holds this, so TearDown has to remove it before the fixture is destroyed.
        URLLoading::SetBlockingRequestHandler(
            [this, response](const URLLoading::BlockingRequest& request)
            {
                requests.push_back(request);
                return response;
            });
    }
    std::vector<URLLoading::BlockingRequest> requests;
};
} // namespace

TEST_F(IpRegion, AnUnreachableServiceAnswersWithTheAddress)
{
    // No transport yet: the request fails as an unreachable service does.
    EXPECT_EQ(IpTranslate::GetIpRegion("10.1.2.3"), "10.1.2.3");
    Answer({false, 0, "", "timed out"});
    EXPECT_EQ(IpTranslate::GetIpRegion("10.1.2.4"), "10.1.2.4");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:9/region?ip=10.1.2.4");
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].timeoutSeconds, 3.0);
}

TEST_F(IpRegion, TheSecondLineIsTheRegionAskedOncePerAddress)
{
    Answer({true, 200, "10.1.2.3\n  Shanghai \r\nmore", ""});
    EXPECT_EQ(IpTranslate::GetIpRegion("10.1.2.3"), "Shanghai");
    EXPECT_EQ(IpTranslate::GetIpRegion("10.1.2.3"), "Shanghai");
    // A new address asks again; with the repeat above answered from memory, two requests are made
    // for three calls.
    EXPECT_EQ(IpTranslate::GetIpRegion("::1"), "Shanghai");
    EXPECT_EQ(requests.size(), 2u);
    // This needs a fresh address, because one already looked up keeps its region.
    Answer({true, 200, "one line only", ""});
    EXPECT_EQ(IpTranslate::GetIpRegion("192.168.0.1"), "192.168.0.1");
}

TEST_F(IpRegion, OnlyAddressLiteralsFillTheTemplate)
{
    Answer({true, 200, "x\nRegion", ""});
    for (const char* text : {"10.1.2.3&admin=1", "example.com", "", "1.2.3", "10.1.2.3/../x", "::1 x"})
        EXPECT_EQ(IpTranslate::GetIpRegion(text), text);
    EXPECT_TRUE(requests.empty());
    // The template has no {0} to take the address, so nothing is asked.
    GameContent::Config::SetCommonConfigStringForTests(IpTranslate::kUrlTemplateKey, "http://x/{1}");
    EXPECT_EQ(IpTranslate::GetIpRegion("10.0.0.1"), "10.0.0.1");
    EXPECT_TRUE(requests.empty());
}

TEST(IpTranslate, DottedTextLowestByteFirst)
{
    // From the low end the bytes are 7F, 00, 00 and 01, which read as 127, 0, 0 and 1.
    EXPECT_EQ(IpTranslate::TranUintToIp(0x0100007F), "127.0.0.1");
    EXPECT_EQ(IpTranslate::TranUintToIp(0xFFFFFFFF), "255.255.255.255");
}
