// The server information's load reads its versions from the package's version configuration
// through the resource manager. A configuration that is missing or gives no version must not
// leave the server choice waiting for the load forever: the load ends, says why in the log, and
// keeps the versions there were, or, with none, each group of the servers stands for a version.
#include "game/Global/Tests/ResManagerFixture.h"

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/Data/GetXML2.h"
#include "game/Data/VqXmlData.h"
#include "game/Global/LogModule.h"
#include "scripting-api/Tests/ContentScriptFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace VersionConfigAssetTests
{
using Data::GetXML2;

// Two groups: 1 (East and West) and 4 (Far).
const char* const kServerList =
    "<ServerList><Section><Key>11</Key><Name>East</Name></Section><Section><Key>12</Key><Name>West</Name></Section>"
    "<Section><Key>41</Key><Name>Far</Name></Section>"
    "<Server><Key>1</Key><Name>Demo</Name><SectionKey>11</SectionKey><Group>1</Group></Server>"
    "<Server><Key>2</Key><Name>Summit</Name><SectionKey>12</SectionKey><Group>1</Group></Server>"
    "<Server><Key>3</Key><Name>Isle</Name><SectionKey>41</SectionKey><Group>4</Group></Server></ServerList>";

class VersionConfigAssetTest : public ResManagerTesting::ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        Data::VqXmlData::Instance().ResetForTests();
        GetXML2::ResetForTests();
    }
    void TearDown() override
    {
        Data::VqXmlData::Instance().ResetForTests();
        GetXML2::ResetForTests();
        ResManagerTest::TearDown();
    }
    // A package whose game data bundle holds the configuration text, or no configuration.
    void Package(const std::optional<std::string>& config)
    {
        UpdateServerSim::Release package;
        // Each package newer than the last, so the cache takes it.
        package.resVersion = ++m_ResVersion;
        package.manifest = Manifest({{"res/group/gamedata.ab", {}}});
        ResManagerTesting::TextBundle bundle{"gamedata", {{"res/group/gamedata/ChatTips.txt", "tip"}}, {}};
        if (config)
            bundle.texts.emplace_back(std::string("res/") + GetXML2::kVersionConfigAsset, *config);
        package.bundles = {{"res/group/gamedata.ab", Bundle(bundle)}};
        PublishPackage(package);
        m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(Manager().IsReady());
    }
    // Steps the load as the engine's runner does, nested routines first. No step downloads: the
    // lists come from their local copies.
    static void Run(System::Collections::EnumeratorRoutine routine)
    {
        std::vector<System::Collections::EnumeratorRoutineObject*> stack{routine.Get()};
        for (int steps = 0; !stack.empty() && steps < 1000; ++steps)
        {
            if (!stack.back()->MoveNext())
            {
                stack.pop_back();
                continue;
            }
            if (auto* nested = dynamic_cast<System::Collections::EnumeratorRoutineObject*>(stack.back()->get_Current()))
                stack.push_back(nested);
        }
        EXPECT_TRUE(stack.empty());
    }
    static std::string Versions(const GetXML2& info)
    {
        std::string text;
        for (const Data::VersionXmlData& version : info.get_VersionData())
            text += std::to_string(version.key) + ":" + version.name + ",";
        return text;
    }
    int m_ResVersion = 0;
};

TEST_F(VersionConfigAssetTest, TheLoadEndsWithTheConfiguredVersionsOrOnePerGroupWithAnError)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> config;
        std::string versions;
        const char* error; // in the log, or nullptr for none
    };
    const Case cases[] = {
        {"present",
         "<VersionConfig><Version><Key>1</Key><Name>Classic</Name></Version>"
         "<Version><Key>4</Key><Name>Far age</Name></Version></VersionConfig>",
         "1:Classic,4:Far age,", nullptr},
        {"missing", std::nullopt, "1:1,4:4,", "is missing"},
        {"no XML", "<<<", "1:1,4:4,", "names no version"},
        {"another root", "<ServerList><Version><Key>1</Key></Version></ServerList>", "1:1,4:4,", "names no version"},
        {"a key that is no number", "<VersionConfig><Version><Key>one</Key></Version></VersionConfig>", "1:1,4:4,",
         "names no version"},
        {"no version", "<VersionConfig/>", "1:1,4:4,", "names no version"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DropManager();
        Package(c.config);
        GetXML2::SaveXmlToLocal(kServerList, GetXML2::ServerListFileName);
        GetXML2::SaveXmlToLocal("<ServerList/>", GetXML2::SecondServerListFileName);
        const size_t before = ContentScriptTesting::LogLines().size();
        GetXML2 info;
        Run(info.LoadGameServerInfo());
        EXPECT_TRUE(info.get_IsDataLoaded());
        EXPECT_EQ(Versions(info), c.versions);
        std::string errors;
        for (size_t i = before; i < ContentScriptTesting::LogLines().size(); ++i)
            if (ContentScriptTesting::LogLines()[i].find("version configuration") != std::string::npos)
                errors += ContentScriptTesting::LogLines()[i] + "\n";
        if (c.error == nullptr)
            EXPECT_EQ(errors, "");
        else
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        Data::VqXmlData::Instance().ResetForTests();
    }
}
// A later load whose configuration went bad (an update) keeps the versions the first one read.
TEST_F(VersionConfigAssetTest, ALaterLoadWithoutAConfigurationKeepsTheVersionsThereWere)
{
    GetXML2::SaveXmlToLocal(kServerList, GetXML2::ServerListFileName);
    GetXML2::SaveXmlToLocal("<ServerList/>", GetXML2::SecondServerListFileName);
    Package(std::string("<VersionConfig><Version><Key>4</Key><Name>Far age</Name></Version></VersionConfig>"));
    GetXML2 info;
    Run(info.LoadGameServerInfo());
    EXPECT_EQ(Versions(info), "4:Far age,");
    DropManager();
    Package(std::string("<<<"));
    Run(info.LoadGameServerInfo());
    EXPECT_TRUE(info.get_IsDataLoaded());
    EXPECT_TRUE(GetXML2::get_HasRefetchedList());
    EXPECT_EQ(Versions(info), "4:Far age,");
}
} // namespace VersionConfigAssetTests
