// The server-choice pages on the account screens' host: the directory's readers, the two
// section columns, the servers of a section, what each cell opens or starts, the load
// indicators and the recent cell's swipe.
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/Data/GetXML2.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "game/VqGUI/ServerChoice/ServerDialogSteps.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
using namespace VqGUI::ServerChoice;
using ChoiceGame = GameLogic::GameManager;

// One version with five sections (and their servers), a second with one, and three loads.
const char* const kVersionConfig = "<VersionConfig><Version><Key>1</Key><Name>Classic</Name></Version>"
                                   "<Version><Key>2</Key><Name>New age</Name></Version></VersionConfig>";
// The Section elements name no version. A section reaches one through its servers, whose Group
// matches a version's Key: sections 11 to 15 hold servers of group 1, and section 21 holds the one
// server of group 2.
const char* const kServerList =
    "<ServerList>"
    "<Section><Key>11</Key><Name>S1</Name></Section>"
    "<Section><Key>12</Key><Name>S2</Name></Section>"
    "<Section><Key>13</Key><Name>S3</Name></Section>"
    "<Section><Key>14</Key><Name>S4</Name></Section>"
    "<Section><Key>15</Key><Name>S5</Name></Section>"
    "<Section><Key>21</Key><Name>Only</Name></Section>"
    "<Server><Key>1</Key><Name>North</Name><SectionKey>11</SectionKey><Number>4</Number><Group>1</Group></Server>"
    "<Server><Key>2</Key><Name>South</Name><SectionKey>11</SectionKey><Number>5</Number><Group>1</Group></Server>"
    "<Server><Key>3</Key><Name>A</Name><SectionKey>12</SectionKey><Group>1</Group></Server>"
    "<Server><Key>4</Key><Name>B</Name><SectionKey>13</SectionKey><Group>1</Group></Server>"
    "<Server><Key>5</Key><Name>C</Name><SectionKey>14</SectionKey><Group>1</Group></Server>"
    "<Server><Key>6</Key><Name>D</Name><SectionKey>15</SectionKey><Group>1</Group></Server>"
    "<Server><Key>7</Key><Name>E</Name><SectionKey>21</SectionKey><Group>2</Group></Server>"
    "</ServerList>";

// Gives each test the same small directory, read through the game manager's own loader, so that
// pages and cells find it where they look for it in the game.
class ServerChoiceTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the rig and the event list cleared below belong to it.
        AccountScreenTest::SetUp();
        // The script class may still be there from an earlier test in the same process, so it is
        // registered only when missing, and before the pages and cells that build on it.
        if (VqGUI::Scroller::ScrollerCellView::ScriptClass() == nullptr)
            VqGUI::Scroller::ScrollerCellView::Register(GameScriptImage());
        RegisterServerChoicePages(GameScriptImage());
        // The directory is one shared instance. Without the reset, sections left by an earlier
        // test would be counted into the columns checked here.
        Data::VqXmlData::Instance().ResetForTests();
        // The return value is the number of versions read. A wrong count ends the set-up here,
        // before the server list is read.
        ASSERT_EQ(Loads().LoadVersionConfig(kVersionConfig), 2);
        ASSERT_TRUE(Loads().ReadServerList(kServerList));
        Frame();
        // Whatever the set-up and its frame recorded is dropped, since the tests compare the whole
        // log and not just its end.
        rig->Log().clear();
        events.lines.clear();
    }
    void TearDown() override
    {
        Data::VqXmlData::Instance().ResetForTests();
        // Releasing the manager also drops the selected server and the loads, so the next test's
        // Instance() starts with neither.
        Singleton<ChoiceGame>::Release();
        AccountScreenTest::TearDown();
    }
    // The loader belongs to the game manager, so the reference must not be used after TearDown has
    // released it.
    static Data::GetXML2& Loads() { return Singleton<ChoiceGame>::Instance()->ServerLoads(); }
    // Builds a canvas with one object named Page and puts the script class on it. The description
    // is appended as it stands, so its lines need four spaces of indent to become children of
    // Page, and klass must be the script name of T.
    template<class T>
    T& Page(const char* klass, const std::string& description)
    {
        const OrvaneEngine::GameObjectRef root = Window("Canvas: Canvas\n  Page: size=750x1334\n" + description, "Page",
                                                        mono_class_from_name(GameScriptImage(), "", klass));
        T* page = root.GetComponent<T>().GetWrapper();
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Puts a cell script on an object of the scene already built, so Page must have run first with
    // that name in its description.
    template<class T>
    T& Part(const char* name, const char* klass)
    {
        Attach(Object(name), mono_class_from_name(GameScriptImage(), "", klass));
        return *OrvaneEngine::GameObjectRef::Find(name).GetComponent<T>().GetWrapper();
    }
    static OrvaneEngine::GameObjectRef PageRoot() { return OrvaneEngine::GameObjectRef::Find("Page"); }
    static CppMsg::CppMsgStrInfo Strings(std::vector<std::string> strings)
    {
        CppMsg::CppMsgStrInfo info;
        info.infos = std::move(strings);
        return info;
    }
};

// A refused text must leave the directory as it was, so the number of servers is taken beforehand
// and compared after each bad input: a foreign root, the root of the other document, an empty text
// and one that does not parse.
TEST_F(ServerChoiceTest, TheDirectoryReadsVersionsAndRefusesWhatIsNoDirectory)
{
    ASSERT_EQ(Loads().VersionXmlDatas().size(), 2u);
    EXPECT_EQ(Loads().VersionXmlDatas()[1].name, "New age");
    EXPECT_EQ(Loads().VersionXmlDatas()[1].key, 2);
    const size_t servers = Data::VqXmlData::Instance().Servers().size();
    for (const char* bad : {"<Other/>", "<VersionConfig/>", "", "<<<"})
    {
        EXPECT_FALSE(Loads().ReadServerList(bad)) << bad;
        EXPECT_EQ(Data::VqXmlData::Instance().Servers().size(), servers) << bad;
    }
    // The spaces alone fill kMaxBytes and the two tags add 25 characters, so this text is over the
    // limit although its root is the right one.
    EXPECT_FALSE(Loads().ReadServerList("<ServerList>" + std::string(Data::GetXML2::kMaxBytes, ' ') + "</ServerList>"));
}

// A load in percent and the index of the indicator it should light.
struct LoadCase
{
    int load;
    int lit;
};

TEST_F(ServerChoiceTest, EachLoadLightsItsIndicator)
{
    // The neighbours 29 and 30, and 64 and 65, pin the two thresholds: below 30 lights indicator
    // 0, 30 to 64 indicator 1, and 65 or more indicator 2. Negative loads fall to indicator 0.
    const LoadCase cases[] = {{-1, 0}, {0, 0},  {1, 0},  {29, 0}, {30, 1}, {49, 1},  {50, 1}, {59, 1},
                              {60, 1}, {64, 1}, {65, 2}, {70, 2}, {80, 2}, {100, 2}, {-7, 0}};
    for (const LoadCase& c : cases)
        EXPECT_EQ(ServerLoadLevel(c.load), c.lit) << c.load;

    // A line holds the name, then two numbers whose ratio is the load: 30 of 100 gives 30 percent
    // and 65 of 100 gives 65.
    Loads().SetOnlineStatData(std::string("North 30 100 0\nSouth 65 100 0\n"));
    EXPECT_EQ(Loads().GetOnlineStat("North"), 30);
    EXPECT_EQ(Loads().GetOnlineStat("Nowhere"), Data::GetXML2::kUnknownLoad);

    Page<ServerDialogStep3>("ServerDialogStep3", "    Cell: size=400x152\n      Load0: Image\n      Load1: Image\n"
                                                 "      Load2: Image\n      Name: Text\n");
    auto& cell = Part<ChooseServerButtonCellView>("Cell", "ChooseServerButtonCellView");
    GameLogic::ServerScrollerData south;
    south.name = south.displayName = "South";
    // The loads must be in before this call, as the cell picks its indicator here. South's 65 is
    // the lowest load that lights Load2, and Load0 has to be off at the same time.
    cell.SetData(south);
    EXPECT_EQ(cell.LitLoad(), 2);
    EXPECT_FALSE(ActiveSelf(PageRoot(), "Load0"));
    EXPECT_TRUE(ActiveSelf(PageRoot(), "Load2"));
    EXPECT_EQ(TextOf(PageRoot(), "Name"), "South");
}

TEST_F(ServerChoiceTest, SectionsSplitIntoTwoColumns)
{
    auto& page = Page<ServerDialogStep2>("ServerDialogStep2", "    Title: Text\n");
    page.Init(nullptr, false);
    // A null message and one with two strings are both ignored. The page takes its version only
    // when the third string is there too, even if that is just a dash.
    const CppMsg::CppMsgStrInfo two = Strings({"1", "Classic"});
    page.Init(&two, false);
    EXPECT_TRUE(page.LeftList().empty());

    const CppMsg::CppMsgStrInfo classic = Strings({"1", "Classic", "-"});
    page.Init(&classic, false);
    // The left column takes the larger half in directory order: five sections give S1 to S3 on the
    // left, and S4 and S5 on the right.
    ASSERT_EQ(page.LeftList().size(), 3u);
    ASSERT_EQ(page.RightList().size(), 2u);
    EXPECT_EQ(page.LeftList()[2].name, "S3");
    EXPECT_EQ(page.RightList()[0].sectionKey, 14);
    EXPECT_EQ(page.RightList()[1].versionName, "Classic");
    EXPECT_EQ(TextOf(PageRoot(), "Title"), "Classic");

    // The same page is filled again, so the two sections of the right column must go. A lone
    // section belongs on the left.
    const CppMsg::CppMsgStrInfo single = Strings({"2", "New age", "-"});
    page.Init(&single, false);
    ASSERT_EQ(page.LeftList().size(), 1u);
    EXPECT_EQ(page.LeftList()[0].name, "Only");
    EXPECT_TRUE(page.RightList().empty());
    EXPECT_EQ(LeftColumnCount(0), 0u);
    EXPECT_EQ(LeftColumnCount(4), 2u);
}

TEST_F(ServerChoiceTest, TheServerPageListsTheSectionsServers)
{
    auto& page = Page<ServerDialogStep3>("ServerDialogStep3", "    VersionTitle: Text\n    SectionTitle: Text\n");
    // The fifth string is the version's key. Without it the message is ignored and the list stays
    // empty.
    const CppMsg::CppMsgStrInfo four = Strings({"11", "S1", "S1", "Classic"});
    page.Init(&four, false);
    EXPECT_TRUE(page.Servers().empty());
    const CppMsg::CppMsgStrInfo section = Strings({"11", "S1", "S1", "Classic", "1"});
    page.Init(&section, false);
    ASSERT_EQ(page.Servers().size(), 2u);
    EXPECT_EQ(page.Servers()[1].name, "South");
    // The value comes from the server's Number, which is 5 for South, and not from its Key, which
    // is 2.
    EXPECT_EQ(page.Servers()[1].value, 5);
    EXPECT_EQ(page.Servers()[1].sectionKey, 11);
    EXPECT_EQ(TextOf(PageRoot(), "SectionTitle"), "S1");
    EXPECT_EQ(TextOf(PageRoot(), "VersionTitle"), "Classic");
}

TEST_F(ServerChoiceTest, CellsOpenTheNextPageOrStartTheLogin)
{
    Page<ServerDialogStep2>("ServerDialogStep2", "    Version: size=100x100\n    Section: size=100x100\n"
                                                 "    Server: size=100x100\n");
    auto& version = Part<ChooseVersionButton>("Version", "ChooseVersionButton");
    // A version button that has been given no data opens nothing.
    version.OnClick();
    EXPECT_TRUE(rig->Log().empty());
    version.SetData(VersionScrollerData{"Classic", "old", 1});
    version.OnClick();

    auto& section = Part<ChooseSectionButtonCellView>("Section", "ChooseSectionButtonCellView");
    section.SetData(SectionScrollerData{"S1", "S1", "Classic", 11, 1});
    section.OnClicked();
    // An entry reads as the dialog opened, its strings, and after the arrow the page one step
    // back. The section page is left before the server page opens, and the strings come in the
    // order that page's Init expects.
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"22:1,Classic,old->21", "22:leave", "23:11,S1,S1,Classic,1->22"}));

    struct Chosen
    {
        std::vector<std::string> names;
        void On(std::string name) { names.push_back(std::move(name)); }
    } chosen;
    MessageHelper::AddListener(MessageName::GameServerChosen, MessageHandler<std::string>::Bind<&Chosen::On>(&chosen));
    auto& server = Part<ChooseServerButtonCellView>("Server", "ChooseServerButtonCellView");
    GameLogic::ServerScrollerData north;
    north.name = north.displayName = "North";
    north.sectionKey = 11;
    server.SetData(north);
    // A server cell opens no further page: it stores its server as the selected one in the game
    // manager and broadcasts the name.
    server.OnClicked();
    EXPECT_EQ(chosen.names, std::vector<std::string>{"North"});
    ASSERT_NE(Singleton<ChoiceGame>::Instance()->SelectedServer(), nullptr);
    EXPECT_EQ(Singleton<ChoiceGame>::Instance()->SelectedServer()->sectionKey, 11);
    // The handler points at a local of this test, so it has to go before the test returns. It is
    // bound again with the same method and object to match the one added.
    MessageHelper::RemoveListener(MessageName::GameServerChosen,
                                  MessageHandler<std::string>::Bind<&Chosen::On>(&chosen));
}

struct ReleaseCase
{
    float dragged;
    float settled;
};

TEST_F(ServerChoiceTest, ARecentCellSettlesOpenOrClosedByTheHalfItWasLetGoIn)
{
    // The open position is -150, so the half lies at -75. Only a release beyond it opens the cell:
    // -80 goes to -150, while exactly -75 goes back to 0.
    const ReleaseCase cases[] = {{-80.0f, -150.0f}, {-70.0f, 0.0f}, {-75.0f, 0.0f}, {-140.0f, -150.0f}};
    for (const ReleaseCase& c : cases)
    {
        RecentSwipe swipe;
        swipe.BeginDrag();
        swipe.Drag(c.dragged);
        swipe.EndDrag();
        int frames = 0;
        // The cap makes a swipe that never comes to rest fail the check below instead of hanging
        // the test.
        while (swipe.Settling() && frames < 100)
        {
            swipe.Update();
            ++frames;
        }
        EXPECT_FALSE(swipe.Settling()) << c.dragged;
        // Compared without tolerance: the spring has to end exactly on its target, not merely
        // close to it.
        EXPECT_EQ(swipe.Position(), c.settled) << c.dragged;
        EXPECT_GT(frames, 1) << c.dragged; // it springs, it does not jump
    }
    // Outside the swipe's range the drag no longer moves it.
    RecentSwipe past;
    past.BeginDrag();
    // The first drag starts inside the range and is taken whole, even past -150. The second starts
    // outside it and is dropped.
    past.Drag(-200.0f);
    past.Drag(-10.0f);
    EXPECT_EQ(past.Position(), -200.0f);
}

TEST_F(ServerChoiceTest, ARecentCellIgnoresClicksWhileDraggedAndShowsItsLogin)
{
    // The cell shows the login in local time, so the zone is fixed to make the expected text hold
    // on every machine. In UTC 1750000000 is 15:06:40, and the seconds are not shown.
    setenv("TZ", "UTC", 1);
    tzset();
    Page<ServerDialogStep2>("ServerDialogStep2", "    Recent: size=600x150\n      Content: size=600x150\n"
                                                 "        Name: Text\n        Second: Text\n        Third: Text\n");
    auto& cell = Part<RecentButtonCellView>("Recent", "RecentButtonCellView");
    Data::RecentLoginServerXmlData record;
    record.serverName = "North";
    record.roleText = "Aria";
    record.userId = 1230017;
    record.loginTime = 1750000000;
    record.groupKey = 1;
    cell.SetData(record);
    EXPECT_EQ(TextOf(PageRoot(), "Third"), "2025-06-15 15:06");
    EXPECT_EQ(TextOf(PageRoot(), "Second"), "Aria");
    // The look is the record's user id plus 10000.
    EXPECT_EQ(cell.AvatarLook(), 1240017u);

    std::vector<std::string> heard;
    cell.clicked = [&](const GameLogic::ServerScrollerData& data) { heard.push_back("click:" + data.name); };
    cell.deleted = [&](const Data::RecentLoginServerXmlData& r) { heard.push_back("delete:" + r.roleText); };
    // Between the start and the end of a drag both the click and the delete are swallowed, so
    // nothing may be heard yet.
    cell.OnBeginDrag();
    cell.OnDrag(-90.0f);
    cell.OnClicked();
    cell.OnDeleteOperate();
    EXPECT_TRUE(heard.empty());
    // Let go at -90, beyond the half at -75, the cell springs open, and the 60 updates give it
    // time to settle at -150.
    cell.OnEndDrag();
    for (int i = 0; i < 60; ++i)
        cell.Update();
    EXPECT_EQ(cell.Swipe().Position(), -150.0f);
    // At rest both work again, and the open cell still takes a click. The delete hands over the
    // record itself, the click a server entry bearing the record's server name.
    cell.OnDeleteOperate();
    cell.OnClicked();
    EXPECT_EQ(heard, (std::vector<std::string>{"delete:Aria", "click:North"}));
    unsetenv("TZ");
    tzset();
}

} // namespace
