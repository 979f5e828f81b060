/*
 * Checks the shared logic of the screen manager: its starting state, pending resolution requests,
 * cursor handling and orientation settings. A minimal subclass shows what the base class answers
 * by itself, while a recording one keeps a journal of calls that tests compare as exact sequences.
 * Orientation changes arrive through a global callback that appends to a static list. The fixture
 * installs that callback after the object model is up, and removes it and the global screen
 * manager before the object model goes down.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Seq = std::vector<std::string>;

// Only what every platform must supply.
class MinimalScreenManager : public ScreenManager
{
public:
    // These two sizes come back through GetCurrentResolution, which the base class builds from
    // them.
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 200; }
};

// The callback captures nothing and reaches the list through this function. The list outlives each
// test, so SetUp empties it.
std::vector<std::string>& OrientationNotices()
{
    static std::vector<std::string> s_Notices;
    return s_Notices;
}

class ScreenManagerTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        OrientationNotices().clear();
        SetAutoOrientationChangeCallback([] { OrientationNotices().push_back("re-evaluate"); });
    }
    void TearDown() override
    {
        SetAutoOrientationChangeCallback(nullptr);
        // The first test expects no manager to be installed when it begins, so none may be left
        // behind here.
        SetScreenManager(nullptr);
        ObjectModelTest::TearDown();
    }
    RecordingScreenManager screen;
};
} // namespace

TEST_F(ScreenManagerTest, TheBaseStartsPortraitFocusedAndWithoutRequests)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    MinimalScreenManager base;
    SetScreenManager(&base);
    EXPECT_EQ(&GetScreenManager(), &base);
    EXPECT_EQ(base.GetScreenOrientation(), kPortrait);
    EXPECT_EQ(base.GetRequestedOrientation(), kOrientationUnknown);
    EXPECT_EQ(base.GetEnabledOrientations(), 0);
    EXPECT_EQ(base.GetScreenTimeout(), -1);
    EXPECT_TRUE(base.GetIsFocused());
    EXPECT_TRUE(base.GetShowCursor());
    EXPECT_TRUE(base.GetAllowCursorLock());
    EXPECT_FALSE(base.GetCursorInsideWindow());
    EXPECT_FALSE(base.IsFullScreen());
    EXPECT_FALSE(base.IsStereoscopic());
    EXPECT_TRUE(base.GetResolutions(0, true).empty());
    const ScreenManager::Resolution current = base.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 200);
    EXPECT_EQ(current.refreshRate, 0);
    EXPECT_FALSE(base.SetResolutionImmediate(1, 1, false, 60));
    EXPECT_FALSE(base.SetRequestedResolution()); // nothing pending
}

TEST_F(ScreenManagerTest, ARequestIsAppliedOnceWithTheCurrentValuesWhereNoneWasGiven)
{
    // With nothing pending the call returns false, and the journal shows no attempt to change the
    // resolution.
    EXPECT_FALSE(screen.SetRequestedResolution());
    EXPECT_EQ(screen.Calls(), (Seq{"screen SetRequestedResolution 0"}));

    screen.RequestResolution(1024, 768, true, 30);
    screen.ClearCalls();
    // Reapplying leaves no journal entry of its own. The request is then applied by the first
    // SetRequestedResolution and used up, so the second returns false.
    screen.ReapplyRequestedResolution(); // keeps the request pending
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_FALSE(screen.SetRequestedResolution());
    EXPECT_EQ(screen.Calls(), (Seq{"screen SetResolutionImmediate 1024x768", "screen SetRequestedResolution 1",
                                   "screen SetRequestedResolution 0"}));

    // Only the full-screen state pending: the size comes from the screen.
    screen.RequestSetFullscreen(false);
    screen.ClearCalls();
    // The size is 640x480 and not the earlier 1024x768, so a request that was applied leaves no
    // size behind for the next one.
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_EQ(screen.Calls(), (Seq{"screen SetResolutionImmediate 640x480", "screen SetRequestedResolution 1"}));
}

TEST_F(ScreenManagerTest, TheCursorShowsInsideTheWindowUnlessItIsLocked)
{
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetLockCursor(kCursorLocked);
    screen.ClearCalls();
    // Leaving the window while the cursor is locked still passes through SetShowCursor, with 0.
    screen.SetCursorInsideWindow(false);
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.Calls(), (Seq{"screen SetCursorInsideWindow 0", "screen SetShowCursor 0"}));

    screen.ClearCalls();
    // Allowing the lock adds no entry; the single SetLockCursor 0 comes from disallowing it.
    screen.SetAllowCursorLock(true);
    screen.SetAllowCursorLock(false); // disallowing unlocks
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.Calls(), (Seq{"screen SetLockCursor 0"}));
}

TEST_F(ScreenManagerTest, OrientationBitsFollowThePlayerSettingsAndEveryChangeIsAnnounced)
{
    auto* settings = static_cast<PlayerSettings*>(Object::Produce(129, 0, kMemBaseObject, kCreateObjectDefault));
    // The expected bits rest on Reset leaving the other two rotations, portrait and landscape
    // right, allowed.
    settings->Reset();
    settings->SetAutoRotationAllowed(1, false); // portrait upside down
    settings->SetAutoRotationAllowed(3, false); // landscape left
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(screen.GetEnabledOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    // Four notices match the four orientations and not just the two that end up enabled.
    EXPECT_EQ(OrientationNotices().size(), 4u);

    screen.SetIsOrientationEnabled(kAutorotateToPortrait, true); // already set: announced all the same
    EXPECT_EQ(OrientationNotices().size(), 5u);
    screen.SetIsOrientationEnabled(kAutorotateToPortrait, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), kAutorotateToLandscapeRight);
}

TEST_F(ScreenManagerTest, ThePlayersOrientationSettingBecomesARequest)
{
    struct Case
    {
        int setting;
        ScreenOrientation expect;
    } cases[] = {{0, kPortrait}, {1, kPortraitUpsideDown}, {2, kLandscapeRight}, {3, kLandscapeLeft}};
    for (const Case& c : cases)
    {
        screen.RequestConcreteOrientationFromPlayerSettings(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), c.expect) << c.setting;
    }
    // Values outside 0 to 3 are ignored, so the request from the last valid setting, 3, still
    // stands.
    screen.RequestConcreteOrientationFromPlayerSettings(4);
    screen.RequestConcreteOrientationFromPlayerSettings(-1);
    EXPECT_EQ(screen.GetRequestedOrientation(), kLandscapeLeft);
}
