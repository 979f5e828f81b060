// The start panel's bar and text over the update's steps, and the loading panel on the scene
// loader's progress.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/GameLogic/SceneMgr.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/GUIHelpers.h"
#include "game/VqGUI/GUILoadingPanel.h"
#include "game/VqGUI/GUIStartPanel.h"
#include "game/VqGUI/ScrollRectSnap.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Slider.h"

#include <gtest/gtest.h>

namespace
{
using VqGUI::StartPanelProgress;
using VqGUI::StartPanelTexts;

// The step at which Update looks at its second argument, the result: 1 counts as success, the
// other values used below as failures.
constexpr int kFinished = 7;

TEST(StartPanelProgressTest, ASuccessHidesTheLoadingOnlyOnceTheBarIsFull)
{
    const StartPanelTexts texts;
    StartPanelProgress panel(&texts);
    panel.SetBar(0.5f);
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the panel never reports that it is
    // loaded.
    while (!panel.Loaded() && frames < 100)
    {
        panel.Update(kFinished, 1, 0, 0);
        ++frames;
        EXPECT_LE(panel.Bar(), 1.0f);
    }
    EXPECT_TRUE(panel.UpdateSucceeded());
    // Sixteen frames bring the bar to 0.98; the seventeenth would reach 1.01 and is held at 1.0.
    EXPECT_EQ(frames, 17); // 0.5 at 0.03 a frame
    EXPECT_FLOAT_EQ(panel.Bar(), 1.0f);
}

struct FailureCase
{
    int result;
    const char* text;
};

// A full bar alone must not count as loaded. Results with no explanation of their own, here 11 and
// 99, show just the common opening, while 14 replaces the whole text.
TEST(StartPanelProgressTest, AFailureShowsItsTextAndNeverHidesTheLoading)
{
    const StartPanelTexts texts;
    const FailureCase cases[] = {{2, "The update failed: no version information"},
                                 {13, "The update failed: the file lists do not match"},
                                 {11, "The update failed: "},
                                 {99, "The update failed: "},
                                 {14, "A newer version of the application is needed."}};
    for (const FailureCase& c : cases)
    {
        StartPanelProgress panel(&texts);
        // An empty bar needs 34 frames at 0.03 each, so 60 are enough to fill it and show that the
        // panel still stays.
        for (int i = 0; i < 60; ++i)
            panel.Update(kFinished, c.result, 0, 0);
        EXPECT_EQ(panel.Text(), c.text) << c.result;
        EXPECT_FALSE(panel.UpdateSucceeded()) << c.result;
        EXPECT_FALSE(panel.Loaded()) << c.result;
        EXPECT_FLOAT_EQ(panel.Bar(), 1.0f) << c.result;
    }
}

struct DownloadCase
{
    int64_t done;
    int64_t total;
    float target;
    const char* text;
};

TEST(StartPanelProgressTest, TheDownloadStepCountsKibibytes)
{
    const StartPanelTexts texts;
    // Sizes are divided by 1024, so 3072000 bytes read 3000 KB, and anything under one KB is shown
    // as 1. Half the download moves the target from 0.2 to 0.45. With a total of 0 the target
    // stays at 0.2 instead of dividing by zero.
    const DownloadCase cases[] = {{0, 3072000, 0.2f, "Downloading 1 KB / 3000 KB"},
                                  {1536000, 3072000, 0.45f, "Downloading 1500 KB / 3000 KB"},
                                  {500, 0, 0.2f, "Downloading 1 KB / 1 KB"}};
    for (const DownloadCase& c : cases)
    {
        StartPanelProgress panel(&texts);
        panel.Update(4, 0, 0, 0);
        panel.Update(5, 0, c.done, c.total);
        EXPECT_FLOAT_EQ(panel.TargetProgress(), c.target) << c.done;
        EXPECT_EQ(panel.Text(), c.text) << c.done;
    }
}

// The target belongs to the step and is set on entering it, while the bar only ever moves up
// towards it. The package copy is the exception and restarts its bar.
TEST(StartPanelProgressTest, StepsSetTheirTargetOnceAndTheBarNeverRunsBack)
{
    const StartPanelTexts texts;
    StartPanelProgress panel(&texts);
    panel.Update(3, 0, 0, 0);
    EXPECT_FLOAT_EQ(panel.TargetProgress(), 0.1f);
    EXPECT_EQ(panel.Text(), texts.fetching);
    // A target set meanwhile is not undone by the same step again.
    panel.SetNextProgress(0.6f);
    // Update runs every frame with the same step, so setting the target each time would throw away
    // one set from elsewhere.
    panel.Update(3, 0, 0, 0);
    EXPECT_FLOAT_EQ(panel.TargetProgress(), 0.6f);
    const float before = panel.Bar();
    panel.Update(2, 0, 0, 0); // back to 0.0 as a target: the bar stays
    EXPECT_FLOAT_EQ(panel.TargetProgress(), 0.0f);
    EXPECT_FLOAT_EQ(panel.Bar(), before);
    panel.Update(6, 0, 0, 0);
    EXPECT_FLOAT_EQ(panel.TargetProgress(), 0.95f);
    EXPECT_EQ(panel.Text(), texts.loaded);

    // The package copy fills by its counters and starts the bar again at its end.
    StartPanelProgress copy(&texts);
    copy.Update(1, 0, 50, 100);
    EXPECT_FLOAT_EQ(copy.TargetProgress(), 0.5f);
    EXPECT_EQ(copy.Text(), texts.copying);
    copy.Update(1, 0, 100, 100);
    // The first update had already brought the bar to 0.03. Without the restart it would now stand
    // at 0.06; 0.03 is one step from zero.
    EXPECT_FLOAT_EQ(copy.Bar(), 0.03f);
}

class LoadingPanelTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        RegisterGUIHelperClasses(GameScriptImage());
    }
    void TearDown() override
    {
        // The loader's percentage and listeners are static, so they would carry over into the next
        // test if they were not reset.
        GameLogic::SceneMgr::ResetForTests();
        GuiKitHost::TearDown();
    }
};

TEST_F(LoadingPanelTest, TheBarFollowsTheSceneLoadUntilThePanelGoes)
{
    Build("Canvas: Canvas\n  Panel: size=100x20\n    Progress: Slider size=100x20\n");
    GUILoadingPanel& panel = AttachKit<GUILoadingPanel>("Panel");
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::GameObjectRef::Find("Panel");
    // Switched off first, so that the check below proves Initialize itself shows the panel.
    object.SetActive(false);
    panel.Initialize();
    EXPECT_TRUE(object.get_activeSelf());
    EXPECT_FLOAT_EQ(panel.BarValue(), 0.0f);
    GameLogic::SceneMgr::SetLoadingPercentage(0.4f);
    // No frame runs in between: the loader passes the new value on to the panel at once.
    EXPECT_FLOAT_EQ(panel.BarValue(), 0.4f);
    panel.OnDestroy();
    GameLogic::SceneMgr::SetLoadingPercentage(0.8f);
    // After OnDestroy the panel no longer listens, so the bar keeps 0.4 while the loader moves on
    // to 0.8.
    EXPECT_FLOAT_EQ(panel.BarValue(), 0.4f);
}
} // namespace

namespace
{
TEST(PageSnapTest, TheNearestPageIsTheLastWithinAHundredthOfTheLeast)
{
    EXPECT_EQ(VqGUI::PageSnap::NearestPage({300.0f, 0.0f, 300.0f}), 1);
    // The least distance is 150, and 150.005 lies within 0.01 of it, so the later page wins the
    // near tie.
    EXPECT_EQ(VqGUI::PageSnap::NearestPage({150.0f, 150.005f, 450.0f}), 1);
    EXPECT_EQ(VqGUI::PageSnap::NearestPage({600.0f, 300.0f, 0.0f}), 2);
    // No pages at all gives 0, not a negative index.
    EXPECT_EQ(VqGUI::PageSnap::NearestPage({}), 0);
    // The content moves left to bring later pages into view, hence the negative sign: 2 * 300 to
    // the left.
    EXPECT_EQ(VqGUI::PageSnap::PageX(2, 300), -600.0f);
}

TEST_F(LoadingPanelTest, ARowOfPagesThreeHundredApartSnapsByWholePages)
{
    Build("Canvas: Canvas\n  Row: size=300x200\n    Content: size=900x200\n      P0: size=300x200\n"
          "      P1: size=300x200\n      P2: size=300x200\n    Center: size=10x10\n");
    const auto place = [](const char* name, float x)
    {
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::GameObjectRef::Find(name).get_transform())
            .set_anchoredPosition(OrvaneEngine::Vector2{x, 0.0f});
    };
    // The pages have to be in place before Start, after which the page distance is expected to be
    // known: 300, from the first page to the second.
    place("P0", 0.0f);
    place("P1", 300.0f);
    place("P2", 600.0f);
    VqGUI::ScrollRectSnap& snap = AttachKit<VqGUI::ScrollRectSnap>("Row");
    snap.Start();
    EXPECT_EQ(snap.PageDistance(), 300);
    snap.ChangeToPanel(1);
    const auto contentX = []
    {
        return OrvaneEngine::RectTransformRef::From(OrvaneEngine::GameObjectRef::Find("Content").get_transform())
            .get_anchoredPosition()
            .x;
    };
    // The change takes effect at once, with no frame needed: page 1 puts the content at -1 * 300.
    EXPECT_FLOAT_EQ(contentX(), -300.0f);
    // Starts at -1, which is no page, so the last check also fails if EndDrag never reports a
    // choice.
    int chosen = -1;
    snap.pageChosen = [&](int page) { chosen = page; };
    snap.StartDrag();
    snap.EndDrag();
    EXPECT_EQ(chosen, snap.NearestPage());
}
} // namespace
