// The passport header and its drop-down list, on the safety check's copy (the connection log's
// is the same template): the arrows by passport count, the list's rows by the maximum count,
// their backgrounds, and which rows can be chosen.
#include "game/AppLogic/MainScene/AppMain/Tests/FrameFixture.h"

#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/GameContents.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace PassportHeaderTests
{
namespace
{
using FrameTesting::Passport;
using Header = GUISafetyCheckPassportInfo;
using List = GUISafetyCheckPassportList;
using Row = AppLogic::MainScene::SecretTool::GuiSafetyCheckPassportListItem;
using AppLogic::PassportHeader::PassportPtr;

constexpr float kRowHeight = 60.0f;

class PassportHeaderTest : public FrameTesting::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Singleton<GameContents>::Get()->common = std::make_unique<GameContent::Config::CommonConfig>();
        SetMaximum(5);
        Build("Canvas: Canvas\n  Header: size=300x60\n    Name: Text\n    Down: \n    Up: \n"
              "  List: size=300x0 -inactive\n    Row: LayoutElement size=300x60\n      RowName: Text\n"
              "      Mark: \n      Bg: Image\n");
        Get<OrvaneEngine::UI::LayoutElement>("Row").set_flexibleHeight(kRowHeight);
        row = &AttachKit<Row>("Row",
                              [this](Row& r) {
                                  r.SetParts(&Get<OrvaneEngine::UI::Text>("RowName"), Rect("Mark"), nullptr,
                                             &Get<OrvaneEngine::UI::Image>("Bg"));
                              });
        list = &AttachKit<List>("List", [this](List& l) { l.SetParts(Rect("List"), row); });
        header = &AttachKit<Header>(
            "Header", [this](Header& h)
            { h.SetParts(&Get<OrvaneEngine::UI::Text>("Name"), nullptr, Rect("Down"), Rect("Up"), list); });
        header->SetCallBack([this](bool closed) { calls.push_back(closed); });
        Row::SetChangeCurrPassport([this](const PassportPtr& chosen)
                                   { this->chosen.push_back(*chosen->passportName); });
    }
    void TearDown() override
    {
        Row::SetChangeCurrPassport(nullptr);
        Singleton<GameContents>::Release();
        FrameTest::TearDown();
    }
    void SetMaximum(int maximum)
    {
        auto row = std::make_shared<DataConfig::CommonConfig>();
        row->ConfigKey = GameContent::Config::CommonConfig::kMaxPassportKey;
        row->nValue = maximum;
        m_Rows.items = {row};
        Singleton<GameContents>::Get()->common->Load(
            std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &m_Rows));
    }
    // The names the shown rows hold, in order.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list->RowCount(); ++i)
        {
            Row* r = list->RowAt(i);
            if (r != nullptr && OrvaneEngine::MonoBehaviourRef(r).get_gameObject().get_activeSelf())
                names.push_back(*r->Passport()->passportName);
        }
        return names;
    }
    std::string Arrows() const
    {
        return std::string(header->IsDownArrowShown() ? "down" : "") + (header->IsUpArrowShown() ? "up" : "");
    }

    Row* row = nullptr;
    List* list = nullptr;
    Header* header = nullptr;
    std::vector<bool> calls;
    std::vector<std::string> chosen;

private:
    DataConfig::CommonConfigArray m_Rows;
};

TEST_F(PassportHeaderTest, OnePassportShowsNoArrowAndAClickDoesNothing)
{
    SetPassports({Passport("alpha", 0, true)});
    header->Init();
    EXPECT_EQ(Arrows(), "");
    header->Click();
    EXPECT_FALSE(header->IsListOpen());
    EXPECT_TRUE(calls.empty());
    header->SetCurrPassportInfo(*Passport("alpha", 0, true));
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Name").get_text(), AppLogic::PassportInfoMgr::TransForShow("alpha"));
}

TEST_F(PassportHeaderTest, AHeaderShowingOneNamedPassportOffersNoListUntilAllowedAgain)
{
    SetPassports({Passport("alpha", 0, true), Passport("beta", 0)});
    header->Init();
    header->Click();
    ASSERT_TRUE(header->IsListOpen());
    header->SetListAllowed(false);
    EXPECT_FALSE(header->IsListOpen()) << "an open list closes";
    EXPECT_EQ(Arrows(), "");
    calls.clear();
    header->Click();
    EXPECT_FALSE(header->IsListOpen());
    EXPECT_TRUE(calls.empty());
    header->SetListAllowed(true);
    EXPECT_EQ(Arrows(), "down");
    header->Click();
    EXPECT_TRUE(header->IsListOpen());
}

TEST_F(PassportHeaderTest, AClickOpensAndClosesTheListSwappingTheArrowsAndTellingTheDialog)
{
    SetPassports({Passport("alpha", 0, true), Passport("beta", 0)});
    header->Init();
    EXPECT_EQ(Arrows(), "down");
    header->HidePassportList();
    EXPECT_TRUE(calls.empty()) << "hiding a closed list does nothing";
    header->Click();
    EXPECT_TRUE(header->IsListOpen());
    EXPECT_EQ(Arrows(), "up");
    header->HidePassportList();
    EXPECT_FALSE(header->IsListOpen());
    EXPECT_EQ(Arrows(), "down");
    EXPECT_EQ(calls, (std::vector<bool>{false, true})) << "false while open, true once closed";
}

TEST_F(PassportHeaderTest, TheListHoldsTheOtherPassportsAsTheMaximumLeavesRoomWithFirstMiddleAndLastBackgrounds)
{
    using AppLogic::PassportHeader::kBgFirst;
    using AppLogic::PassportHeader::kBgLast;
    using AppLogic::PassportHeader::kBgMiddle;
    struct Case
    {
        int passports, maximum;
        int rowsMade;
        std::vector<std::string> listed;
        std::vector<std::string> backgrounds;
    };
    const std::vector<Case> cases = {
        {2, 5, 4, {"p1"}, {kBgFirst}},
        {3, 5, 4, {"p1", "p2"}, {kBgFirst, kBgLast}},
        {4, 5, 4, {"p1", "p2", "p3"}, {kBgFirst, kBgMiddle, kBgLast}},
        {4, 3, 2, {"p1", "p2"}, {kBgFirst, kBgMiddle}},
        {1, 5, 0, {}, {}},
        {3, 1, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        SetMaximum(c.maximum);
        std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>> passports{Passport("p0", 0, true)};
        for (int i = 1; i < c.passports; ++i)
            passports.push_back(Passport("p" + std::to_string(i), 0));
        SetPassports(passports);
        requested.clear();
        list->AddInfoToList("p0");
        const std::string what = std::to_string(c.passports) + " passports, maximum " + std::to_string(c.maximum);
        EXPECT_EQ(list->RowCount(), c.rowsMade) << what;
        EXPECT_EQ(Listed(), c.listed) << what;
        EXPECT_EQ(requested, c.backgrounds) << what;
        if (c.rowsMade > 0)
            EXPECT_EQ(Rect("List").get_sizeDelta().y, kRowHeight * static_cast<float>(c.listed.size())) << what;
    }
}

TEST_F(PassportHeaderTest, TheRowsAreMadeOnceAndARefillListsTheNewPassports)
{
    SetMaximum(3);
    SetPassports({Passport("p0", 0, true), Passport("p1", 0), Passport("p2", 0)});
    list->AddInfoToList("p0");
    SetMaximum(5);
    SetPassports({Passport("p0", 0), Passport("p1", 0, true), Passport("p2", 0), Passport("p3", 0)});
    list->AddInfoToList("p1");
    EXPECT_EQ(list->RowCount(), 2) << "a larger maximum later makes no more rows";
    EXPECT_EQ(Listed(), (std::vector<std::string>{"p0", "p2"}));
    EXPECT_EQ(Rect("List").get_sizeDelta().y, 2 * kRowHeight) << "the height is the rows shown, not a running sum";
}

TEST_F(PassportHeaderTest, APassportWhoseBindingIsNoLongerValidIsMarkedAndCannotBeChosen)
{
    SetPassports({Passport("p0", 0, true), Passport("stale", 1), Passport("good", 0)});
    list->AddInfoToList("p0");
    ASSERT_EQ(Listed(), (std::vector<std::string>{"stale", "good"}));
    Row* stale = list->RowAt(0);
    Row* good = list->RowAt(1);
    EXPECT_TRUE(stale->IsStateMarkShown());
    EXPECT_FALSE(good->IsStateMarkShown());
    stale->ItemClick();
    EXPECT_TRUE(chosen.empty());
    good->ItemClick();
    EXPECT_EQ(chosen, std::vector<std::string>{"good"});
}

TEST_F(PassportHeaderTest, BothDialogsFindTheirOwnClassNames)
{
    MonoImage* image = GameScriptImage();
    for (const auto& [space, name] : std::vector<std::pair<const char*, const char*>>{
             {"", "GUISafetyCheckPassportInfo"},
             {"", "GUISafetyCheckPassportList"},
             {"AppLogic.MainScene.SecretTool", "GuiSafetyCheckPassportListItem"},
             {"", "GUIConnectionLogPassportInfo"},
             {"", "GUIConnectionLogPassportList"},
             {"AppLogic.MainScene.SecretTool", "GuiConnectionLogPassportListItem"}})
        EXPECT_NE(mono_class_from_name(image, space, name), nullptr) << space << "." << name;
    EXPECT_NE(mono_class_from_name(image, "", "GUIConnectionLogPassportInfo"),
              mono_class_from_name(image, "", "GUISafetyCheckPassportInfo"));
}
} // namespace
} // namespace PassportHeaderTests
