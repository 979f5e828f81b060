// XML files shipped as text assets of the bundle cache, read through the resource manager.
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/XMLParse/XML.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
// Publishes one bundle with two XML assets, one holding a single top-level element and the other
// two, so both shapes of result can be read through a ready resource manager.
class XmlResourceTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        UpdateServerSim::Release package;
        package.manifest = Manifest({{"res/group/xml.ab", {}}});
        package.bundles = {
            {"res/group/xml.ab", Bundle({"xml",
                                         {{"res/group/xml/one.xml", "<server name=\"a\"><ip>1.2.3.4</ip></server>"},
                                          {"res/group/xml/two.xml", "<b>2</b><a>1</a>"}},
                                         {}})}};
        PublishPackage(package);
        // The version file is answered as not found, and the update must still succeed, leaving
        // the published package to serve the assets.
        m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test reads
        // from a manager that is not ready.
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(Manager().IsReady());
    }
};

TEST_F(XmlResourceTest, AnAssetIsReadAsAListOrATreeAndAMissingOneIsNull)
{
    // Paths leave out the leading "res/" of the asset names. The file has b before a, so finding a
    // first proves the sort.
    const auto list = XMLParse::XML::parseXmlResource("group/xml/two.xml", true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->name, "a"); // sorted by name
    EXPECT_FALSE(XMLParse::XML::parseXmlResource("group/xml/absent.xml"));

    // One element is the tree itself; several hang below a root named after the file.
    const XMLParse::XMLTagPtr one = XMLParse::XML::parseXmlResourceTag("group/xml/one.xml");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "server");
    ASSERT_NE(one->inside("ip"), nullptr);
    EXPECT_EQ(one->inside("ip")->content, "1.2.3.4");
    const XMLParse::XMLTagPtr two = XMLParse::XML::parseXmlResourceTag("group/xml/two.xml", true);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->name, "two.xml");
    EXPECT_TRUE(two->get_isSorted());
    EXPECT_EQ(two->children.size(), 2u);
    EXPECT_EQ(XMLParse::XML::parseXmlResourceTag("group/xml/absent.xml"), nullptr);
}
} // namespace
} // namespace ResManagerTesting
