// The default content's release (content/update) built by the content builder's update mode:
// a first start copies the package's bundle, then updates it from the simulated server, and
// the game reads the new XML file from the cache.
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/XMLParse/XML.h"
#include "tools/content-builder/UpdateTreeBuilder.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
TEST_F(ResManagerTest, TheDefaultReleaseUpdatesThePackagedServerList)
{
    std::string error;
    ASSERT_TRUE(
        BuildUpdateTrees(ORVANE_CONTENT_SOURCE_DIR "/update/release.json", StreamingAssets(), m_ServerRoot, error))
        << error;
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), ResManager::UpdateResult::Ready);
    EXPECT_EQ(m_Server->RequestCount("bundles/iOS/lzma/res/group/xml.ab"), 1);
    const XMLParse::XMLTagPtr servers = XMLParse::XML::parseXmlResourceTag("group/xml/serverlist.xml");
    ASSERT_TRUE(servers);
    ASSERT_FALSE(servers->attributes.empty());
    EXPECT_EQ(servers->attributes[0].value, "2");
    ASSERT_NE(servers->inside("server"), nullptr);
}
} // namespace
} // namespace ResManagerTesting
