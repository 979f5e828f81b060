// A focused multi-line input field of 400 x 200 (DejaVu Sans 14) holding 1,000 characters in
// lines of about 60, the caret at the end. One keystroke: the queued key event read by the
// field, its validation, the label update (the whole text laid out, the visible window cut) and
// the UI rebuild that lays out the shown window and rebuilds the caret (the canvases' batching,
// done once a frame whatever changed, is left out). Against the engine's
// native generator over the whole text plus one over the window the field shows, at the same
// size and width. The keystroke is taken back (Backspace, untimed) after each run, so every run
// appends to the same 1,000 characters.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/NoPlatformFonts.h"
#include "scripting-api/Font.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/Text.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{
namespace UI = OrvaneEngine::UI;
namespace ES = OrvaneEngine::EventSystems;

constexpr int kLength = 1000;
constexpr int kFontSize = 14;
constexpr float kWidth = 400.0f, kHeight = 200.0f;
constexpr int kBackspace = 8;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FieldWorld
{
    HeadlessUI::CanvasWorld world;
    std::vector<char> fontData;
    UI::InputField* field = nullptr;
    UI::Text* label = nullptr;
    std::string text;
    ScriptRef<ES::BaseEventData> selected;
    bool focused = false;
    bool works = false;

    FieldWorld()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        // The queued key events live with the run-time statics.
        if (!IsRuntimeInitialized())
            RuntimeInitialize();
        // Composition strings are read from the input manager.
        SetManagerPtrInContext(ManagerContext::kInputManager,
                               static_cast<InputManager*>(
                                   Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        // The in-place road: key events, no on-screen keyboard.
        OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(false);
        world.screen.width = 800;
        world.screen.height = 600;
        fontData = HeadlessUI::ReadFileBytes(kFontPath);

        const std::string words = "Gold reward collected for quest 42 in the northern valley. ";
        while (text.size() < kLength)
        {
            text += words;
            text.back() = '\n';
        }
        text.resize(kLength);

        Orvane::GameObject& canvas = HeadlessUI::CanvasWorld::MakeRect("Canvas", nullptr, 800, 600);
        HeadlessUI::CanvasWorld::AddScript(canvas, "Canvas");
        // Focus is the event system's selection.
        HeadlessUI::CanvasWorld::AddScript(HeadlessUI::CanvasWorld::MakeRect("Events", &canvas, 10, 10), "EventSystem");
        Orvane::GameObject& fieldObject = HeadlessUI::CanvasWorld::MakeRect("Field", &canvas, kWidth, kHeight);
        HeadlessUI::CanvasWorld::AddScript(fieldObject, "CanvasRenderer");
        HeadlessUI::CanvasWorld::AddScript(fieldObject, "Image");
        field = &HeadlessUI::CanvasWorld::Add<UI::InputField>(fieldObject, "InputField");
        Orvane::GameObject& labelObject = HeadlessUI::CanvasWorld::MakeRect("Label", &fieldObject, kWidth, kHeight);
        HeadlessUI::CanvasWorld::AddScript(labelObject, "CanvasRenderer");
        label = &HeadlessUI::CanvasWorld::Add<UI::Text>(labelObject, "Text");
        label->set_font(HeadlessUI::MakeDynamicFont(fontData, kFontSize, "DejaVu Sans"));
        label->set_fontSize(kFontSize);
        field->set_textComponent(label);
        field->set_lineType(UI::InputField::MultiLineNewline);
        field->set_text(text);
        field->ActivateInputField();
        world.Frame();
        selected = Scripting::New<ES::BaseEventData>(ES::EventSystem::get_current());
        // End of the text: the caret sits after the last character and the window shows the end.
        Key(279, 0);
        field->OnUpdateSelected(*selected);
        world.Frame();
        // The field must take the keystroke and give it back, or the rows measure nothing.
        focused = field->get_isFocused();
        Keystroke(0, u'x');
        const size_t typed = field->get_text().size();
        Keystroke(kBackspace, 0);
        works = focused && typed == text.size() + 1 && field->get_text() == text;
    }

    static void Key(int keyCode, char16_t character)
    {
        InputEvent e;
        e.type = static_cast<int>(OrvaneEngine::EventType::KeyDown);
        e.keycode = static_cast<uint16_t>(keyCode);
        e.character = character;
        GetGUIEventManager().QueueEvent(e);
    }
    void Keystroke(int keyCode, char16_t character)
    {
        Key(keyCode, character);
        field->OnUpdateSelected(*selected);
        // The UI's rebuild (the label's mesh, the caret's and selection's): the canvases' batches
        // are the frame's, not the keystroke's.
        OrvaneEngine::Canvas::SendWillRenderCanvases();
    }
};

FieldWorld& World()
{
    static FieldWorld* s_World = new FieldWorld();
    return *s_World;
}

void BM_KeystrokeAppended(benchmark::State& state)
{
    FieldWorld& w = World();
    if (!w.works)
    {
        state.SkipWithError(w.focused ? "the field does not take the keystroke" : "the field is not focused");
        return;
    }
    for (auto _ : state)
    {
        w.Keystroke(0, u'x');
        state.PauseTiming();
        w.Keystroke(kBackspace, 0);
        state.ResumeTiming();
    }
    state.counters["length"] = static_cast<double>(w.field->get_text().size());
    state.counters["shown"] = static_cast<double>(w.label->get_text().size());
}
BENCHMARK(BM_KeystrokeAppended)->Unit(benchmark::kMicrosecond);

void RunNative(TextRenderingPrivate::Font* font, const std::vector<uint16_t>& units,
               dynamic_array<::UI::UIVertex>& vertices)
{
    UTF16String string;
    string.text = reinterpret_cast<const UTF16*>(units.data());
    string.length = static_cast<int>(units.size());
    TextRenderingPrivate::NativeTextGenerator generator(string, font, ColorRGBA32(50, 50, 50, 255), kFontSize, 1.0f,
                                                        Vector2f(kWidth, kHeight), false, 0, 1.0f, 0, 4, true, 1.0f,
                                                        1.0f, true, false, &vertices);
    generator.Setup();
    generator.ProcessString();
    benchmark::DoNotOptimize(generator.GetQuadCount());
}

void BM_KeystrokeNativeGeneratorBaseline(benchmark::State& state)
{
    FieldWorld& w = World();
    TextRenderingPrivate::Font* font = &w.label->get_font().Native();
    const std::string whole = w.text + "x";
    const std::string shown = w.label->get_text() + "x";
    const std::vector<uint16_t> wholeUnits(whole.begin(), whole.end());
    const std::vector<uint16_t> shownUnits(shown.begin(), shown.end());
    dynamic_array<::UI::UIVertex> vertices;
    vertices.resize_uninitialized(wholeUnits.size() * 4 + 4);
    for (auto _ : state)
    {
        RunNative(font, wholeUnits, vertices);
        RunNative(font, shownUnits, vertices);
    }
    state.counters["shown"] = static_cast<double>(shown.size());
}
BENCHMARK(BM_KeystrokeNativeGeneratorBaseline)->Unit(benchmark::kMicrosecond);
} // namespace
