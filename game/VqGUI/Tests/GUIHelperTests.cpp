// The small screen behaviours: the prefab loader and the screen manager over it, the two
// self-hiding timers on the GUI kit's clock, the chat's font metrics and the render-queue
// override.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/VqGUI/AutoSetNoActive.h"
#include "game/VqGUI/Chat/TextStandard.h"
#include "game/VqGUI/CommonControl/DisappearAfterTime.h"
#include "game/VqGUI/DebugWindows.h"
#include "game/VqGUI/GUIHelpers.h"
#include "game/VqGUI/GUILoadingPanel.h"
#include "game/VqGUI/GUIManager.h"
#include "game/VqGUI/GUIPrefabLoad.h"
#include "game/VqGUI/RenderQueueModifier.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using OrvaneEngine::GameObjectRef;

class GUIHelperTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        RegisterGUIHelperClasses(GameScriptImage());
        Build("Canvas: Canvas\n  Screens: size=400x400\n  PanelA: size=100x100 -inactive\n"
              "  PanelB: size=100x100 -inactive\n");
    }
    // Each call attaches another loader, so a test calls this once. The order matters: PanelA is
    // prefab 0 and PanelB is prefab 1, and the loading panel test looks for its panel at index 1.
    GUIPrefabLoad& Loader()
    {
        GUIPrefabLoad& loader = AttachKit<GUIPrefabLoad>("Screens");
        loader.prefabs = {OrvaneEngine::ObjectRef<>(Handle("PanelA").GetWrapper()),
                          OrvaneEngine::ObjectRef<>(Handle("PanelB").GetWrapper())};
        return loader;
    }
    int ChildrenOfScreens() const
    {
        return OrvaneEngine::TransformRef(Handle("Screens").get_transform()).get_childCount();
    }
};

TEST_F(GUIHelperTest, ASecondLoadReplacesTheCopiesUnlessTheyAreKept)
{
    GUIPrefabLoad& loader = Loader();
    const auto first = loader.LoadPrefab();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ(ChildrenOfScreens(), 2);
    // Kept across the second load to see the copy die: a reference to a destroyed object tests
    // false.
    const OrvaneEngine::ObjectRef<> firstCopy = loader.instances[0];

    const auto second = loader.LoadPrefab();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(ChildrenOfScreens(), 2) << "the first copies went at once";
    EXPECT_FALSE(firstCopy);
    EXPECT_EQ(loader.instances.size(), 2u);

    loader.keepLoaded = true;
    // With keepLoaded set the call returns no list and leaves the two existing copies in place.
    EXPECT_FALSE(loader.LoadPrefab().has_value());
    EXPECT_EQ(loader.instances.size(), 2u);
    EXPECT_EQ(ChildrenOfScreens(), 2);

    // An index past the list appends; one before it inserts.
    const GameObjectRef appended = loader.AddPrefabObject(loader.prefabs[0], 9);
    EXPECT_EQ(loader.instances.back().GetWrapper(), appended.GetWrapper());
    const GameObjectRef inserted = loader.AddPrefabObject(loader.prefabs[1], 0);
    EXPECT_EQ(loader.instances.front().GetWrapper(), inserted.GetWrapper());
    // Index 17 lies outside the list and removes nothing, so the count stays at 2 loaded + 1
    // appended + 1 inserted = 4.
    loader.DelPrefabObject(17);
    EXPECT_EQ(loader.instances.size(), 4u);
    loader.DelAllPrefabObject();
    EXPECT_TRUE(loader.instances.empty());
    // No frame has run since the call, so the copies must leave the parent at once rather than at
    // the end of a frame.
    EXPECT_EQ(ChildrenOfScreens(), 0);
}

TEST_F(GUIHelperTest, TheScreenManagerHidesTheScreensAndPreparesTheLoadingPanel)
{
    Build("Lonely: size=10x10\n");
    {
        // The capture covers only this block, where the manager sits on an object without a loader
        // and has to report that instead of failing.
        CapturedLog log;
        AttachKit<GameGUI::GUIManager>("Lonely").Initialize();
        EXPECT_TRUE(log.Contains("no prefab loader")) << log.Text();
    }
    // Added to the prefab before the manager loads it, so that the copy made from PanelB carries
    // the component too.
    AttachKit<GUILoadingPanel>("PanelB");
    GUIPrefabLoad& loader = Loader();
    GameGUI::GUIManager& manager = AttachKit<GameGUI::GUIManager>("Screens");
    manager.Initialize();
    // The test never calls LoadPrefab, so these two copies come from Initialize.
    ASSERT_EQ(loader.instances.size(), 2u);
    // Every screen is hidden; the loading panel shows itself again as it is prepared.
    EXPECT_FALSE(GameObjectRef(loader.instances[0].GetWrapper()).get_activeSelf());
    EXPECT_TRUE(GameObjectRef(loader.instances[1].GetWrapper()).get_activeSelf());
    GUILoadingPanel* panel = manager.get_loadingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsInitialized());
    EXPECT_EQ(OrvaneEngine::MonoBehaviourRef(panel).get_gameObject().GetWrapper(), loader.instances[1].GetWrapper())
        << "the copy's panel, not the prefab's";
}

TEST_F(GUIHelperTest, AnObjectShownAgainAfterItsTimeHidesOnItsNextFrame)
{
    Build("Hint: size=10x10\n");
    AttachKit<AutoSetNoActive>("Hint");
    Run(0.25f, 2);
    EXPECT_TRUE(Shown("Hint")) << "0.5 s is not past 0.5 s";
    Run(0.25f);
    EXPECT_FALSE(Shown("Hint"));
    Handle("Hint").SetActive(true);
    // A single frame of 0.01 s is enough because the elapsed time is not restarted when the object
    // is shown again.
    Run(0.01f);
    EXPECT_FALSE(Shown("Hint"));
}

TEST_F(GUIHelperTest, DisappearAfterTimeCountsRealTimeWhileGameTimeStands)
{
    Build("Toast: size=10x10 -inactive\n");
    auto& toast = AttachKit<VqGUI::CommonControl::DisappearAfterTime>("Toast");
    toast.Show();
    EXPECT_TRUE(Shown("Toast"));
    // Eleven steps of 0.25 s give 2.75 s with the toast still up, and the twelfth reaches 3 s and
    // hides it. A timer fed by the frame's time step would stay at 0 here and never hide it.
    for (int i = 0; i < 11; ++i)
    {
        clock.realTime += 0.25f; // the game's time scale is 0: only real time moves
        clock.deltaTime = 0.0f;
        Frame();
    }
    EXPECT_TRUE(Shown("Toast")) << "2.75 s";
    clock.realTime += 0.25f;
    Frame();
    EXPECT_FALSE(Shown("Toast"));
    toast.Show();
    EXPECT_TRUE(Shown("Toast"));
    // Hide takes effect at once, without a frame or any time passing.
    toast.Hide();
    EXPECT_FALSE(Shown("Toast"));
}

// At size 20 the width is simply the size, 20, while at 26 it is the width measured from the
// sample text. The height is the size itself.
TEST_F(GUIHelperTest, TheFullWidthCharacterIsMeasuredAtTheChatSizeOnly)
{
    Build("Sample: Text size=200x40\n");
    auto& sample = Get<OrvaneEngine::UI::Text>("Sample");
    const OrvaneEngine::Font font = UITesting::DejaVuSans(26);
    if (!font)
        GTEST_SKIP() << "no DejaVu Sans on this host";
    sample.set_font(font);
    sample.set_fontSize(VqGUI::Chat::TextStandard::kSampleFontSize);
    sample.set_text("W"); // a glyph the test font has
    auto& metrics =
        AttachKit<VqGUI::Chat::TextStandard>("Sample", [&](VqGUI::Chat::TextStandard& m) { m.SetSample(&sample); });
    EXPECT_EQ(VqGUI::Chat::TextStandard::Instance(), &metrics);
    EXPECT_EQ(metrics.GetSbcCaseWidth(20), 20.0f);
    // Without this check a sample that measured 0 would let the next comparison pass as 0 == 0.
    EXPECT_GT(sample.get_preferredWidth(), 0.0f) << "the sample is measured in a real font";
    EXPECT_EQ(metrics.GetSbcCaseWidth(26), sample.get_preferredWidth());
    EXPECT_EQ(metrics.GetFontHeight(26), 26.0f);
}
TEST_F(GUIHelperTest, TheRenderQueueMovesOnceOntoEachRenderersOwnMaterial)
{
    OrvaneEngine::Material* canvasMaterial = OrvaneEngine::Canvas::GetDefaultCanvasMaterial();
    if (canvasMaterial == nullptr)
        GTEST_SKIP() << "no UI shader";
    // A copy of the default canvas material, given to both renderers, so the test can tell whether
    // the modifier changes a shared material without touching the default one.
    const ScriptRef<OrvaneEngine::Material> shared = Scripting::New<OrvaneEngine::Material>(*canvasMaterial);
    Build("Effect: size=10x10\n  Spark: size=10x10\n");
    std::vector<OrvaneEngine::RendererRef> renderers;
    for (const char* name : {"Effect", "Spark"})
    {
        const OrvaneEngine::RendererRef renderer(Handle(name).AddComponent("MeshRenderer").GetWrapper());
        ASSERT_TRUE(renderer) << name;
        renderer.set_sharedMaterial(shared.Get());
        renderers.push_back(renderer);
    }
    // Read before the modifier is attached, for the check that the shared material's queue has not
    // moved.
    const int before = shared->get_renderQueue();
    auto& modifier = AttachKit<RenderQueueModifier>("Effect");
    Frame();
    for (const OrvaneEngine::RendererRef& renderer : renderers)
    {
        // set_sharedMaterial gave both renderers the same object, so a different one here means
        // the modifier made the renderer its own instance. The child Spark is checked as well as
        // Effect, which carries the modifier.
        EXPECT_NE(renderer.get_sharedMaterial(), shared.Get()) << "an instance of its own";
        EXPECT_EQ(renderer.get_sharedMaterial()->get_renderQueue(), 3600);
    }
    EXPECT_EQ(shared->get_renderQueue(), before) << "the shared material is left alone";
    // The modifier switches itself off after its one pass, so later frames do not repeat the work.
    EXPECT_FALSE(OrvaneEngine::MonoBehaviourRef(&modifier).get_enabled());
}
// The 33 frames last 2.2 s, enough to close two intervals of up to 17 and 16 frames. One fifteenth
// is not exact in a float, so fifteen steps may add up to slightly less than a second and a
// sixteenth frame may be counted.
TEST_F(GUIHelperTest, TheFrameCounterShowsTheFramesOfTheLastClosedSecond)
{
    Build("Counter: size=10x10\n");
    auto& counter = AttachKit<FPSCounter>("Counter");
    // The first interval also counts the frame it started in; from the second on, a steady 15
    // frames a second shows 15 or 16.
    for (int i = 0; i < 17 + 16; ++i)
        Run(1.0f / 15.0f);
    const float shown = counter.get_FramesPerSecond();
    EXPECT_TRUE(shown == 15.0f || shown == 16.0f) << shown;
    // Cast to int because to_string of a float would look for "15.000000" in the text.
    EXPECT_NE(counter.Text().find(std::to_string(static_cast<int>(shown))), std::string::npos) << counter.Text();
}

// The messages a, a, b, a show as four entries, and as three once collapsed: the first two merge,
// but the last a stays because b stands between them. Merging all equal messages would leave two.
TEST_F(GUIHelperTest, TheLogWindowListsEntriesInTheirKindsColoursAndCollapsesRepeats)
{
    using OrvaneEngine::LogType;
    Build("Log: size=10x10\n");
    auto& log = AttachKit<ConsoleLog>("Log");
    EXPECT_FALSE(log.get_enabledVisible());
    for (const auto& [message, type] : std::vector<std::pair<const char*, LogType>>{
             {"a", LogType::Log}, {"a", LogType::Log}, {"b", LogType::Warning}, {"a", LogType::Error}})
        log.HandleLog(message, "", type);
    EXPECT_EQ(log.ShownEntries().size(), 4u);
    log.collapse = true;
    ASSERT_EQ(log.ShownEntries().size(), 3u) << "only a run of one message shows once";
    // The third entry left is the last a, logged as an error, so its kind survives the collapse.
    EXPECT_EQ(log.ShownEntries()[2]->type, LogType::Error);
    struct Case
    {
        LogType type;
        float r, g, b;
    };
    // Exceptions share the errors' red, and asserts share the white of plain log lines.
    const Case colours[] = {{LogType::Error, 1, 0, 0},
                            {LogType::Exception, 1, 0, 0},
                            {LogType::Warning, 1, 0.92f, 0.016f},
                            {LogType::Log, 1, 1, 1},
                            {LogType::Assert, 1, 1, 1}};
    for (const Case& c : colours)
    {
        const OrvaneEngine::Color colour = ConsoleLog::ColourOf(c.type);
        EXPECT_EQ(colour.r, c.r);
        EXPECT_EQ(colour.g, c.g);
        EXPECT_EQ(colour.b, c.b);
    }
}
} // namespace
