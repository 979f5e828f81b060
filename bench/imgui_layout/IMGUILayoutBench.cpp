// The automatic layout's per-frame cost: 200 controls (labels, buttons and toggles, ten to a
// horizontal group, the groups in one vertical group) drawn with GUILayout through a layout and
// a repaint pass, as one behaviour's OnGUI would run them, on the null device. Baseline: the same
// 200 controls given their rectangles directly through GUI (the frame without layout).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUIStyle.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using OrvaneEngine::Event;
using OrvaneEngine::EventType;
using OrvaneEngine::GUI;
using OrvaneEngine::GUILayout;
using OrvaneEngine::GUILayoutUtility;
using OrvaneEngine::Rect;
using OrvaneEngine::Vector2;
using ScriptStyle = OrvaneEngine::GUIStyle;

// Kinds repeat every three indices, so the 200 controls are 67 labels, 67 buttons and 66 toggles.
constexpr int kRows = 20, kColumns = 10; // 200 controls
constexpr int kOwner = 1;

// The constructor changes process-wide state (log handler, object model, graphics device), so both
// rows share the single instance that Scene() builds.
struct LayoutScene
{
    // Registered by address in the constructor, so it has to live as long as anything may still
    // draw.
    GfxDeviceNull device;
    ObjectGUIState objectState;
    ScriptRef<ScriptStyle> style{new ScriptStyle()};
    std::vector<std::string> texts;
    std::vector<bool> toggles;
    std::vector<Rect> fixed;

    LayoutScene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel([]() { RegisterClass_Material(); });
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
        style->m_Native.m_Padding = ::RectOffset{4, 4, 2, 2};
        style->m_Native.m_Margin = ::RectOffset{2, 2, 2, 2};
        // Equals the 18 height of the fixed rectangles, so both rows draw controls equally tall.
        style->set_fixedHeight(18);
        for (int i = 0; i < kRows * kColumns; ++i)
        {
            texts.push_back("Control " + std::to_string(i));
            toggles.push_back(i % 2 == 0);
            // Ten columns at a pitch of 60 x 22, leaving gaps of 4 both ways: control 37 is column
            // 7 of row 3, at x 420, y 66.
            fixed.emplace_back(float(i % kColumns) * 60.0f, float(i / kColumns) * 22.0f, 56.0f, 18.0f);
        }
        Event::set_current(nullptr);
    }

    // A null rect sends the control through GUILayout, any other through GUI. The kind depends on
    // i alone, so both rows issue the same sequence of kinds and texts.
    void Control(int i, const Rect* rect)
    {
        ScriptStyle* s = style.Get();
        switch (i % 3)
        {
        case 0:
            rect != nullptr ? GUI::Label(*rect, texts[size_t(i)], s) : GUILayout::Label(texts[size_t(i)], s);
            break;
        case 1:
            benchmark::DoNotOptimize(rect != nullptr ? GUI::Button(*rect, texts[size_t(i)], s)
                                                     : GUILayout::Button(texts[size_t(i)], s));
            break;
        default:
            // The new value is stored and passed in on the next call, so toggle state carries over
            // between passes, frames and rows.
            toggles[size_t(i)] = rect != nullptr ? GUI::Toggle(*rect, toggles[size_t(i)], texts[size_t(i)], s)
                                                 : GUILayout::Toggle(toggles[size_t(i)], texts[size_t(i)], s);
            break;
        }
    }

    void Pass(EventType type, bool layouted)
    {
        Event* event = Event::get_current();
        event->set_type(type);
        // Left of and above every fixed rectangle, which all start at 0 or more, so the pointer
        // hovers over none of them.
        event->set_mousePosition(Vector2(-1.0f, -1.0f));
        GUIState& state = GetGUIState();
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(objectState);
        if (layouted)
        {
            // Selection and Begin take the same owner in both passes, so the repaint pass comes
            // back to the list the layout pass filled.
            GUILayoutUtility::SelectIDList(kOwner, false);
            GUILayoutUtility::Begin(kOwner);
            GUILayout::BeginVertical();
            for (int row = 0; row < kRows; ++row)
            {
                GUILayout::BeginHorizontal();
                for (int column = 0; column < kColumns; ++column)
                    Control(row * kColumns + column, nullptr);
                GUILayout::EndHorizontal();
            }
            GUILayout::EndVertical();
            // Runs after the outer group is closed, when all 200 entries are recorded, and only in
            // the layout pass, so a frame pays for it once.
            if (type == EventType::Layout)
                GUILayoutUtility::Layout();
        }
        else
            for (int i = 0; i < kRows * kColumns; ++i)
                Control(i, &fixed[size_t(i)]);
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    }

    void Frame(bool layouted)
    {
        // Layout has to come first: the repaint pass issues the same groups and controls in the
        // same order and draws from the rectangles computed here.
        Pass(EventType::Layout, layouted);
        Pass(EventType::Repaint, layouted);
    }
};

LayoutScene& Scene()
{
    // Never deleted, so the device pointer given to SetGfxDevice stays valid through static
    // destruction at exit.
    static LayoutScene* s_Scene = new LayoutScene();
    return *s_Scene;
}

void BM_GUILayoutFrame(benchmark::State& state)
{
    LayoutScene& scene = Scene();
    // An untimed frame first, so that scene construction and first-use work stay out of the
    // measurement.
    scene.Frame(true);
    for (auto _ : state)
        scene.Frame(true);
    // Counts each control once per frame, although both passes issue it: 200 items an iteration,
    // not 400.
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_GUILayoutFrame)->Unit(benchmark::kMicrosecond);

// The baseline: the same controls with their rectangles given.
void BM_FixedRectFrame(benchmark::State& state)
{
    LayoutScene& scene = Scene();
    scene.Frame(false);
    for (auto _ : state)
        scene.Frame(false);
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_FixedRectFrame)->Unit(benchmark::kMicrosecond);
} // namespace
