// GUI skins arrive from outside as their stored form: any bytes are read as a skin (its twenty
// styles, the custom styles and the settings, streamed in either byte order), the skin's style
// cache is built, and every style it lists measures a fixed content with a small static font.
// No size may come out non-finite, a count past the data must read as empty, and nothing may
// read past what was given.
// Input: one selector byte (bit 0 byte-swapped), then the stored skin.
#include "FuzzFonts.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUISkinStoredForm.h"
#include "scripting-api/GUIStyle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
TextRenderingPrivate::Font* SkinFont()
{
    static TextRenderingPrivate::Font* font = []
    {
        // Refused values are logged on purpose.
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::Font* f = FuzzFonts::NewGlyphFont();
        f->SetFontSize(12);
        InitializeTextRenderingModule();
        return f;
    }();
    return font;
}

void CheckFinite(float v)
{
    if (!std::isfinite(v))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRecordingDevice::StartOnce(&FuzzFonts::RegisterFontClasses);
    if (size < 1)
        return 0;
    TextRenderingPrivate::Font* font = SkinFont();
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto stored = std::make_unique<OrvaneEngine::GUISkinStoredForm>();
    if ((data[0] & 1) != 0)
        FuzzObjectReads::StreamedReadValue<true>(*stored, bytes);
    else
        FuzzObjectReads::StreamedReadValue<false>(*stored, bytes);

    GUIState& state = GetSpecificGUIState(0);
    InputEvent layout;
    layout.Init(0);
    layout.type = 8;
    state.SetEvent(layout);

    ScriptRef<OrvaneEngine::GUISkin> skin = OrvaneEngine::MakeGUISkin(*stored);
    OrvaneEngine::GUIContent content(std::string("Skin\ttext\nline two"));
    for (const ScriptRef<OrvaneEngine::GUIStyle>& style : skin->GetEnumerator())
    {
        style->m_Native.m_Font = PPtr<Object>(font);
        const OrvaneEngine::Vector2 measured = style->CalcSize(&content);
        CheckFinite(measured.x);
        CheckFinite(measured.y);
        CheckFinite(style->CalcHeight(&content, 60.0f));
        const OrvaneEngine::Vector2 screen = style->CalcScreenSize(measured);
        CheckFinite(screen.x);
        CheckFinite(screen.y);
        float minWidth = 0.0f, maxWidth = 0.0f;
        style->CalcMinMaxWidth(&content, minWidth, maxWidth);
        CheckFinite(minWidth);
        CheckFinite(maxWidth);
    }
    skin->GetStyle("no such style");
    CheckFinite(skin->get_settings()->get_cursorFlashSpeed());
    TextRenderingPrivate::TextMeshGenerator::Flush();
    return 0;
}
