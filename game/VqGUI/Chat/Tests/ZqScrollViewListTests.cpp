// The chat's message list over a scroll view 400 high with items 100 high: deferred entries
// fill the view a batch at a time, pulls past the end load the next batch with the content
// moved to keep the view steady, and item objects are reused from the pool.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/ZqScrollViewList.h"
#include "game/VqGUI/ChatScripts.h"
#include "scripting-api/UI/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;
using VqGUI::Chat::MainPanelPageScrollView;
using VqGUI::Chat::ZqScrollViewList;

class ZqScrollViewListTest : public GuiKitTesting::GuiKitHost
{
protected:
    // The canvas is built before the list is attached because Awake reads the content's size as
    // the one to go back to. Content is pinned to the top edge of a view 400 high, with anchors
    // that meet vertically, so sizeDelta.y is its height and a growing content extends downwards.
    void SetUp() override
    {
        GuiKitHost::SetUp();
        RegisterChatClasses(GameScriptImage());
        Build("Canvas: Canvas\n  View: ScrollRect size=400x400\n    Content: size=400x400\n"
              "  Item: size=400x100 -inactive\n");
        const RectTransformRef content = Rect("Content");
        content.set_anchorMin(Vector2(0.0f, 1.0f));
        content.set_anchorMax(Vector2(1.0f, 1.0f));
        content.set_pivot(Vector2(0.5f, 1.0f));
        content.set_sizeDelta(Vector2(0.0f, 400.0f));
        auto& view = Get<OrvaneEngine::UI::ScrollRect>("View");
        view.set_content(content);
        view.set_horizontal(false);
        // Only "Item" resolves to an object. Any other name gives an empty reference, so
        // GetItemObj can answer such a name only from the pool.
        VqGUI::Chat::SetChatPrefabSourceForTests([this](const std::string& name)
                                                 { return name == "Item" ? Handle("Item") : GameObjectRef(); });
        list = &AttachKit<ZqScrollViewList>("View");
        list->Gap = 4.0f;
    }
    void TearDown() override
    {
        // The source captures the fixture, so it is dropped before the fixture goes away.
        VqGUI::Chat::SetChatPrefabSourceForTests(nullptr);
        GuiKitHost::TearDown();
    }
    // An entry whose item is named after its number.
    void AddEntries(int count, ZqScrollViewList::DisplayPositionType type)
    {
        // The factories run later, from Update or from a pull, and reach the list through the
        // fixture. The counter made therefore tells how many entries have really been turned into
        // items.
        for (int i = 0; i < count; ++i)
            list->AddItemAsyc(
                [this](const std::any& data)
                {
                    const RectTransformRef item = list->GetItemObj("Item");
                    item.get_gameObject().set_name(std::to_string(std::any_cast<int>(data)));
                    item.get_gameObject().SetActive(true);
                    ++made;
                    return item;
                },
                i, type);
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const auto& item : list->Items())
            out.push_back(item.get_gameObject().get_name());
        return out;
    }
    static std::vector<std::string> Names(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(std::to_string(i));
        return out;
    }

    ZqScrollViewList* list = nullptr;
    int made = 0;
};

TEST_F(ZqScrollViewListTest, DeferredEntriesFillTheViewAndAPullLoadsTheBatchAbove)
{
    AddEntries(50, ZqScrollViewList::Bottom);
    EXPECT_TRUE(list->Items().empty()) << "nothing is made before the next frame";
    Frame();
    // Four items reach exactly 400, which still passes the "used <= visible" test, so a fifth is
    // made. Gaps do not count in that sum.
    EXPECT_EQ(made, 5) << "only what fills the 400 high view";
    // They are made from 49 down to 45 but stacked in the order they were added.
    EXPECT_EQ(Shown(), Names(45, 49));
    EXPECT_EQ(list->WaitCount(), 45u);
    EXPECT_EQ(list->Items()[0].get_anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(list->Items()[1].get_anchoredPosition(), Vector2(0, -104)) << "under the first with the gap";

    const RectTransformRef content = Rect("Content");
    const float before = content.get_anchoredPosition().y;
    // A normalized position of 1 is the top, so 1.2 is a pull past it, and that loads as many
    // entries as the first batch made.
    list->ScrollRectValueChange(Vector2(0.0f, 1.2f)); // pulled past the top
    EXPECT_EQ(Shown(), Names(40, 49));
    EXPECT_EQ(list->WaitCount(), 40u);
    // Half of height plus 20 for each of the five new items: 5 * 60 = 300.
    EXPECT_FLOAT_EQ(content.get_anchoredPosition().y - before, 5 * (100.0f + 20.0f) / 2.0f);
    // The items total 1036 with their nine gaps; less the view's 400 and plus 20 this gives 656.
    EXPECT_FLOAT_EQ(content.get_sizeDelta().y, 10 * 100.0f + 9 * 4.0f - 400.0f + 20.0f) << "the content holds them";

    // A move inside the range loads nothing.
    list->ScrollRectValueChange(Vector2(0.0f, 0.5f));
    EXPECT_EQ(list->Items().size(), 10u);
}

TEST_F(ZqScrollViewListTest, TheTopOrderLoadsBelowAndAnEntryWithoutAFactoryIsNone)
{
    // The call still sets the order to Top, though nothing is queued.
    list->AddItemAsyc(nullptr, 0, ZqScrollViewList::Top);
    EXPECT_EQ(list->PositionType(), ZqScrollViewList::Top);
    EXPECT_EQ(list->WaitCount(), 0u);
    AddEntries(12, ZqScrollViewList::Top);
    Frame();
    EXPECT_EQ(Shown(), Names(0, 4));
    // 0.6 lies inside the range and loads nothing, so the growth to ten items comes from the next
    // call alone.
    list->ScrollRectValueChange(Vector2(0.0f, 0.6f));
    list->ScrollRectValueChange(Vector2(0.0f, -0.3f)); // past the bottom
    EXPECT_EQ(Shown(), Names(0, 9));
    // A second pull at the same position loads again, because laying out the previous batch armed
    // the loading anew.
    list->ScrollRectValueChange(Vector2(0.0f, -0.3f));
    EXPECT_EQ(Shown(), Names(0, 11)) << "the rest, fewer than a batch";
}

TEST_F(ZqScrollViewListTest, ClearedItemsAreReusedWhateverThePrefabAndDeleteAllShrinksTheContent)
{
    const RectTransformRef content = Rect("Content");
    const Vector2 initial = content.get_sizeDelta();
    AddEntries(8, ZqScrollViewList::Bottom);
    Frame();
    // The first frame made five of the eight; this pull makes the other three, for a total of 828
    // and a content height of 448.
    list->ScrollRectValueChange(Vector2(0.0f, 2.0f));
    ASSERT_EQ(list->Items().size(), 8u);
    EXPECT_NE(content.get_sizeDelta(), initial);

    list->Clear();
    EXPECT_EQ(list->PoolCount(), 8u);
    EXPECT_EQ(list->WaitCount(), 0u);
    // The pool is asked before the prefab name is looked at, so an unknown name still yields an
    // item.
    const RectTransformRef reused = list->GetItemObj("NoSuchPrefab");
    ASSERT_TRUE(reused);
    EXPECT_TRUE(reused.get_gameObject().get_activeSelf());
    EXPECT_EQ(list->PoolCount(), 7u);
    // The first item has left the pool, so the second call hands out another one and six remain.
    EXPECT_FALSE(list->GetItemObj("NoSuchPrefab") == reused);

    // Clear has already moved the items to the pool, so there is nothing to destroy here and the
    // six pooled objects stay. The two new entries then take two of them, which leaves four.
    list->DeleteAll();
    AddEntries(2, ZqScrollViewList::Bottom);
    Frame();
    EXPECT_EQ(list->Items().size(), 2u);
    EXPECT_EQ(content.get_sizeDelta(), initial) << "two items fit: the content is as it was";
    EXPECT_EQ(list->PoolCount(), 4u) << "the pool was used first";
}

TEST_F(ZqScrollViewListTest, PagesSnapToTheNearestAndATieGoesToTheLaterPage)
{
    Build("Row: size=600x100\n  Container: size=600x100\n    P0: size=100x100\n    P1: size=100x100\n"
          "    P2: size=100x100\n  Mark: size=10x10\n");
    Rect("P0").set_anchoredPosition(Vector2(0, 0));
    Rect("P1").set_anchoredPosition(Vector2(200, 0));
    Rect("P2").set_anchoredPosition(Vector2(400, 0));
    auto& pages = AttachKit<MainPanelPageScrollView>("Row",
                                                     [this](MainPanelPageScrollView& p)
                                                     {
                                                         p.Container = Rect("Container");
                                                         p.Pages = {Handle("P0"), Handle("P1"), Handle("P2")};
                                                         p.Reference = Handle("Mark");
                                                     });
    std::vector<int> reported;
    pages.PageChanged = [&](int page) { reported.push_back(page); };
    Frame();
    EXPECT_EQ(pages.PageDistance(), 200);
    // The pages stand 200 apart, so a mark at 100 is 100 away from both P0 and P1.
    Rect("Mark").set_anchoredPosition(Vector2(100, 0)); // as near to P0 as to P1
    // While dragging, Update measures but does not move the container, so the tie is not
    // disturbed.
    pages.StartDrag();
    Frame();
    EXPECT_EQ(pages.NearestPage(), 1);
    pages.EndDrag();
    EXPECT_EQ(reported, (std::vector<int>{1}));
    // The jump is immediate: -(2 * 200) = -400, with no easing over frames.
    pages.ChangeToPanel(2);
    EXPECT_EQ(Rect("Container").get_anchoredPosition().x, -400.0f);
}
} // namespace
