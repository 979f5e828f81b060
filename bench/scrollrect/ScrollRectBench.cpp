// A scroll view of 400 x 400 over a content of 1,000 rows of 400 x 20, each an Image with a Text
// label (DejaVu Sans 14): one drag frame (the pointer moves, the view's drag and late update, then
// the canvas update) against setting the content's position directly and updating the canvases.
// Dragging moves only the content, so neither re-populates a row; what they differ by is the
// view's own work: the drag, its late update and the frame's behaviour steps.
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/NoPlatformFonts.h"
#include "scripting-api/Font.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
namespace UI = OrvaneEngine::UI;
namespace ES = OrvaneEngine::EventSystems;
using OrvaneEngine::Vector2;

constexpr int kRows = 1000;
constexpr float kRowHeight = 20.0f;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

OrvaneEngine::RectTransformRef RectRef(Orvane::GameObject& go)
{
    return OrvaneEngine::RectTransformRef(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go.GetComponentTransform())));
}

struct ScrollWorld
{
    HeadlessUI::CanvasWorld world;
    std::vector<char> fontData;
    UI::ScrollRect* view = nullptr;
    OrvaneEngine::RectTransformRef content;
    ScriptRef<ES::PointerEventData> pointer;

    ScrollWorld()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        world.screen.width = 400;
        world.screen.height = 600;
        fontData = HeadlessUI::ReadFileBytes(kFontPath);
        const OrvaneEngine::Font font = HeadlessUI::MakeDynamicFont(fontData, 14, "DejaVu Sans");

        Orvane::GameObject& canvas = HeadlessUI::CanvasWorld::MakeRect("Canvas", nullptr, 400, 600);
        HeadlessUI::CanvasWorld::AddScript(canvas, "Canvas");
        Orvane::GameObject& viewObject = HeadlessUI::CanvasWorld::MakeRect("View", &canvas, 400, 400);
        view = &HeadlessUI::CanvasWorld::Add<UI::ScrollRect>(viewObject, "ScrollRect");
        Orvane::GameObject& contentObject =
            HeadlessUI::CanvasWorld::MakeRect("Content", &viewObject, 400, kRows * kRowHeight);
        content = RectRef(contentObject);
        content.set_anchorMin(Vector2(0.5f, 1.0f));
        content.set_anchorMax(Vector2(0.5f, 1.0f));
        content.set_pivot(Vector2(0.5f, 1.0f));
        content.set_anchoredPosition(Vector2(0, 0));
        for (int i = 0; i < kRows; ++i)
        {
            Orvane::GameObject& row =
                HeadlessUI::CanvasWorld::MakeRect("Row" + std::to_string(i), &contentObject, 400, kRowHeight);
            const OrvaneEngine::RectTransformRef rowRect = RectRef(row);
            rowRect.set_anchorMin(Vector2(0.5f, 1.0f));
            rowRect.set_anchorMax(Vector2(0.5f, 1.0f));
            rowRect.set_pivot(Vector2(0.5f, 1.0f));
            rowRect.set_anchoredPosition(Vector2(0, -kRowHeight * static_cast<float>(i)));
            HeadlessUI::CanvasWorld::AddScript(row, "CanvasRenderer");
            HeadlessUI::CanvasWorld::Add<UI::Image>(row, "Image").set_color(OrvaneEngine::Color(0.2f, 0.3f, 0.4f, 1));
            Orvane::GameObject& label = HeadlessUI::CanvasWorld::MakeRect("Label", &row, 380, kRowHeight);
            HeadlessUI::CanvasWorld::AddScript(label, "CanvasRenderer");
            auto& text = HeadlessUI::CanvasWorld::Add<UI::Text>(label, "Text");
            text.set_font(font);
            text.set_fontSize(14);
            text.set_text("Quest reward " + std::to_string(i));
        }
        view->set_content(content);
        view->set_horizontal(false);
        view->set_verticalNormalizedPosition(0.5f);
        // Two frames: the first builds every row's mesh, the second is a still frame.
        world.Frame();
        world.Frame();

        pointer = Scripting::New<ES::PointerEventData>(nullptr);
        pointer->button = ES::PointerEventData::InputButton::Left;
        pointer->position = Vector2(200, 300);
        view->OnBeginDrag(*pointer);
    }
};

ScrollWorld& World()
{
    static ScrollWorld* s_World = new ScrollWorld();
    return *s_World;
}

void BM_DragFrame(benchmark::State& state)
{
    ScrollWorld& w = World();
    float step = 10.0f;
    for (auto _ : state)
    {
        // Back and forth by 10 units: every frame moves the content, always well inside it.
        w.pointer->position.y += step;
        step = -step;
        w.view->OnDrag(*w.pointer);
        w.world.Frame();
    }
    state.counters["contentY"] = w.content.get_anchoredPosition().y;
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_DragFrameContentPositionBaseline(benchmark::State& state)
{
    ScrollWorld& w = World();
    Vector2 position = w.content.get_anchoredPosition();
    float step = 10.0f;
    for (auto _ : state)
    {
        position.y += step;
        step = -step;
        w.content.set_anchoredPosition(position);
        HeadlessUI::CanvasWorld::CanvasUpdate();
    }
    state.counters["contentY"] = w.content.get_anchoredPosition().y;
}
BENCHMARK(BM_DragFrameContentPositionBaseline)->Unit(benchmark::kMicrosecond);
} // namespace
