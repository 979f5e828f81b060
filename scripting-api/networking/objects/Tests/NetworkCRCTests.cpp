// The script check: the local table against the server's, and its filling from an image.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"

#include <gtest/gtest.h>

namespace NetworkCRCTests
{
using namespace OrvaneEngine::Networking;
using Entries = std::vector<NetworkSystem::CRCMessageEntry>;

class NetworkCRCTest : public Testing::NetworkObjectsTest
{
};

// Validate takes the server's entries and the number of channels, and compares them with the local
// table. A script that only one side has is no failure by itself, as the first row shows: both
// sides have two scripts and A agrees.
TEST_F(NetworkCRCTest, ValidateTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> local;
        Entries remote;
        int numChannels;
        bool passes;
        const char* logged;
    };
    // With 2 channels the valid ids are 0 and 1, so channel 2 fails although both sides agree on
    // it. In the last row A and B match, and the count alone, 3 against 2, fails.
    const std::vector<Case> cases = {
        {"each side has a script the other lacks", {{"A", 0}, {"B", 1}}, {{"A", 0}, {"C", 1}}, 2, true, nullptr},
        {"channel equal to the count", {{"A", 2}}, {{"A", 2}}, 2, false, "channel 2 of A is out of range"},
        {"channels differ",
         {{"A", 0}},
         {{"A", 1}},
         2,
         false,
         "channel mismatch for A: local channel 0, remote channel 1"},
        {"three against two",
         {{"A", 0}, {"B", 0}, {"C", 0}},
         {{"A", 0}, {"B", 0}},
         2,
         false,
         "the client has 3 networked scripts, the server 2"},
    };
    for (const Case& c : cases)
    {
        // The local table is global, so entries left from the previous row would change both the
        // count and the names compared.
        NetworkCRC::ResetForTests();
        for (const auto& [name, channel] : c.local)
            NetworkCRC::RegisterBehaviour(name, channel);
        CapturedLog log;
        EXPECT_EQ(NetworkCRC::Validate(c.remote, c.numChannels), c.passes) << c.what;
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
            // Both tables are dumped on failure.
            EXPECT_TRUE(log.Contains("Script check, local: A")) << c.what;
            EXPECT_TRUE(log.Contains("Script check, remote: A")) << c.what;
        }
        else
            EXPECT_FALSE(log.Contains("Script check, local")) << c.what;
    }
}

TEST_F(NetworkCRCTest, SecondRegistrationReplacesAndTheFlagIsKept)
{
    NetworkCRC::RegisterBehaviour("A", 0);
    NetworkCRC::RegisterBehaviour("A", 3);
    // The name is the key, so there is still one entry for A, now with the later channel.
    EXPECT_EQ(NetworkCRC::get_singleton().get_scripts(), (std::map<std::string, int>{{"A", 3}}));
    EXPECT_FALSE(NetworkCRC::get_scriptCRCCheck());
    NetworkCRC::set_scriptCRCCheck(true);
    EXPECT_TRUE(NetworkCRC::get_scriptCRCCheck());
}

TEST_F(NetworkCRCTest, ReinitializeRunsTheRoutinesOfDirectSubclassesOnly)
{
    // A routine-less direct subclass, beside the fixture's A (direct), B (from A) and the plain one.
    ManagedClassBuilder(m_TestImage, "Tests", "Routineless").Parent(NetworkBehaviour::Class());
    // An entry no class in the image stands for: it is gone afterwards, so the refill empties the
    // table first. B is absent because its parent is A.
    NetworkCRC::RegisterBehaviour("Stale", 1);
    NetworkCRC::ReinitializeScriptCRCs(m_TestImage);
    EXPECT_EQ(NetworkCRC::get_singleton().get_scripts(),
              (std::map<std::string, int>{{"PlainBehaviour", 1}, {"TestBehaviourA", 0}}));
}
} // namespace NetworkCRCTests
