// Text reaching an immediate-mode text editor from outside: the edited text, the copy buffer and
// the input method's composition string (UTF-8, possibly malformed), and typed UTF-16 units,
// run through any sequence of the editing operations, insertions, replacements, mouse placements
// and drawing with a composition pending, in single- and multi-line editors. Whatever arrives,
// caret, anchor and drop caret stay within the text and no half of a surrogate pair is left
// alone.
// Input: byte 0 flags (bit 0 multi-line, bit 1 password), then three strings each preceded by
// a length byte (text, copy buffer, composition), then commands of one byte with their data.
#include "FuzzRequire.h"
#include "FuzzFlags.h"
#include "FuzzFonts.h"
#include "FuzzRecordingDevice.h"

#include "Platform/Application/SystemServices.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/TextEditor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace TextEditorFuzz
{
using OrvaneEngine::TextEditor;

using FuzzRequire::Require;

void RegisterEditorClasses()
{
    FuzzFonts::RegisterFontClasses();
    RegisterClass_InputManager();
}

struct EditorWorld
{
    RecordingGfxDevice* device = nullptr;
    TextRenderingPrivate::Font* font = nullptr;
    InputManager* input = nullptr;
};

EditorWorld& World()
{
    static EditorWorld world = []
    {
        EditorWorld w;
        w.device = FuzzRecordingDevice::StartOnce(&RegisterEditorClasses);
        w.font = FuzzFonts::NewGlyphFont();
        InitializeTextRenderingModule();
        w.input = static_cast<InputManager*>(
            Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, w.input);
        return w;
    }();
    return world;
}

void CheckEditor(const TextEditor& editor)
{
    const std::u16string& text = editor.Units();
    const int length = static_cast<int>(text.size());
    Require(editor.get_cursorIndex() >= 0 && editor.get_cursorIndex() <= length);
    Require(editor.get_selectIndex() >= 0 && editor.get_selectIndex() <= length);
    Require(editor.altCursorIndex >= -1 && editor.altCursorIndex <= length);
    for (int i = 0; i < length; ++i)
    {
        const char16_t c = text[size_t(i)];
        if (c >= 0xD800 && c <= 0xDBFF)
            Require(i + 1 < length && text[size_t(i + 1)] >= 0xDC00 && text[size_t(i + 1)] <= 0xDFFF);
        if (c >= 0xDC00 && c <= 0xDFFF)
            Require(i > 0 && text[size_t(i - 1)] >= 0xD800 && text[size_t(i - 1)] <= 0xDBFF);
    }
}

struct Reader
{
    const uint8_t* at;
    const uint8_t* end;
    bool Has(size_t n) const { return size_t(end - at) >= n; }
    uint8_t Byte() { return Has(1) ? *at++ : 0; }
    std::string Text()
    {
        const size_t n = std::min<size_t>(Byte(), size_t(end - at));
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        return s;
    }
};

void SetEventType(int type)
{
    InputEvent event;
    event.Init(0);
    event.type = type;
    GetSpecificGUIState(0).SetEvent(event);
}
} // namespace TextEditorFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace TextEditorFuzz;
    FuzzFlags::WithoutEntropicSchedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextEditorFuzz;
    EditorWorld& world = World();
    if (size < 1)
        return 0;
    Reader in{data, data + size};
    const uint8_t flags = in.Byte();
    const std::string text = in.Text();
    SystemServices::SetPasteboardString(in.Text());
    world.input->SetCompositionString(in.Text());
    SetEventType(8);

    ScriptRef<OrvaneEngine::GUIStyle> style(new OrvaneEngine::GUIStyle());
    style->m_Native.m_Font = PPtr<Object>(world.font);
    ScriptRef<TextEditor> editor(new TextEditor());
    editor->style = style;
    editor->multiline = (flags & 1) != 0;
    editor->passwordField = (flags & 2) != 0;
    editor->controlID = 77;
    // The text first: placing the editor lays out what it holds, and laid out while still empty
    // that was three layouts of nothing on every input before the text's own.
    editor->set_text(text);
    editor->set_position(OrvaneEngine::Rect(0, 0, 120, editor->multiline ? 60.0f : 16.0f));
    CheckEditor(*editor);

    for (int step = 0; step < 256 && in.Has(1); ++step)
    {
        const uint8_t command = in.Byte();
        if (command < 46)
            editor->PerformOperation(static_cast<TextEditor::TextEditOp>(command));
        else if (command == 46)
        {
            const uint8_t lo = in.Byte();
            editor->Insert(static_cast<char16_t>(lo | (in.Byte() << 8)));
        }
        else if (command == 47)
            editor->ReplaceSelection(in.Text());
        else if (command == 48)
        {
            SetEventType(7);
            editor->DrawCursor(editor->get_text());
            SetEventType(8);
        }
        else if (command == 49)
            editor->set_cursorIndex(int(in.Byte()) - 8);
        else if (command == 50)
            editor->set_selectIndex(int(in.Byte()) - 8);
        else if (command == 51)
        {
            const float x = float(in.Byte()) - 16.0f, y = float(in.Byte()) - 16.0f;
            editor->MoveCursorToPosition(OrvaneEngine::Vector2(x, y));
        }
        else if (command == 52)
        {
            const float x = float(in.Byte()) - 16.0f, y = float(in.Byte()) - 16.0f;
            editor->MouseDragSelectsWholeWords((in.Byte() & 1) != 0);
            editor->DblClickSnap(static_cast<TextEditor::DblClickSnapping>(in.Byte() & 1));
            editor->SelectToPosition(OrvaneEngine::Vector2(x, y));
        }
        else if (command == 53)
        {
            const float x = float(in.Byte()) - 16.0f, y = float(in.Byte()) - 16.0f;
            editor->MoveAltCursorToPosition(OrvaneEngine::Vector2(x, y));
            editor->MoveSelectionToAltCursor();
        }
        else if (command == 54)
            editor->UpdateScrollOffset();
        else if (command == 55)
        {
            editor->SaveBackup();
            editor->set_text(in.Text());
            editor->Undo();
        }
        else if (command == 56)
            world.input->SetCompositionString(in.Text());
        CheckEditor(*editor);
    }
    world.input->SetCompositionString(std::string());
    // The measuring generators are cached per text; each run leaves none behind.
    TextRenderingPrivate::TextMeshGenerator::Flush();
    // The device's journal and records would keep every input's calls and uploads: memory that
    // only grows, and a leak check over the whole heap after each input.
    world.device->ClearRecords();
    return 0;
}
