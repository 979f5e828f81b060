// GUI styles arrive inside skins from downloaded bundles: any bytes are read as a style
// record (streamed, in either byte order), then the style measures and draws a text with and
// without an image through the text-mesh cache with a small static font. No size, rectangle
// or vertex may come out non-finite, and nothing may read past the record.
// Input: one selector byte (bit 0 byte-swapped, bit 1 with an image, bit 2 disabled GUI),
// then the record.
#include "FuzzFlags.h"
#include "FuzzFonts.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace GuiStyleFuzz
{
using TextRenderingPrivate::Font;

Font* GlyphFont()
{
    static Font* font = []
    {
        // Refused values are logged on purpose.
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        Font* f = FuzzFonts::NewGlyphFont();
        f->SetFontSize(12);
        InitializeTextRenderingModule();
        return f;
    }();
    return font;
}

Texture2D* StyleImage()
{
    static Texture2D* image = []
    {
        auto* t = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        t->InitTexture(24, 12, kTexFormatRGBA32, 0, 1, -1);
        return t;
    }();
    return image;
}

void CheckFinite(float v)
{
    if (!std::isfinite(v))
        __builtin_trap();
}

void CheckRect(const Rectf& r)
{
    CheckFinite(r.x);
    CheckFinite(r.y);
    CheckFinite(r.width);
    CheckFinite(r.height);
}
} // namespace GuiStyleFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzFlags::WithoutEntropicSchedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GuiStyleFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&FuzzFonts::RegisterFontClasses);
    // Nothing here reads the journal: its lines (a checksum of every upload) would be most of the
    // device's cost.
    device->journalling = false;
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    // One block copy (an element-wise assign is a loop of checked compares in this build).
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    GUIStyle style;
    if ((data[0] & 1) != 0)
        FuzzObjectReads::StreamedReadValue<true>(style, bytes);
    else
        FuzzObjectReads::StreamedReadValue<false>(style, bytes);
    style.m_Font = PPtr<Object>(GlyphFont());

    GUIContent content;
    content.m_Text = UTF16String("Fuzz\ttext\nline two");
    if ((data[0] & 2) != 0)
        content.m_Image = StyleImage();

    GUIState& state = GetSpecificGUIState(0);
    InputEvent repaint;
    repaint.Init(0);
    repaint.type = 7;
    repaint.mousePosition = Vector2f(20.0f, 10.0f);
    state.SetEvent(repaint);
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    state.m_OnGUIState.m_Enabled = (data[0] & 4) != 0 ? 0 : 1;

    const Vector2f measured = style.CalcSize(content);
    CheckFinite(measured.x);
    CheckFinite(measured.y);
    const Vector2f constrained = style.CalcSizeWithConstraints(content, Vector2f(40.0f, 20.0f));
    CheckFinite(constrained.x);
    CheckFinite(constrained.y);
    CheckFinite(style.CalcHeight(content, 60.0f));
    CheckFinite(style.GetLineHeight());
    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidth(content, &minWidth, &maxWidth);
    CheckFinite(minWidth);
    CheckFinite(maxWidth);

    const Rectf box(5.0f, 5.0f, 80.0f, 30.0f);
    Vector2f imageSize(24.0f, 12.0f);
    Rectf imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
    float contentWidth = 0.0f, contentHeight = 0.0f;
    GUIStyle::CalcContentRects(box, imageSize, Vector2f(30.0f, 10.0f), imageRect, textRect, contentWidth, contentHeight,
                               style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
    CheckRect(imageRect);
    CheckRect(textRect);
    style.Draw(state, box, content, 0, false);
    style.Draw(state, box, content, 1, true);
    state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    TextRenderingPrivate::TextMeshGenerator::Flush();
    // The device's journal and records would keep every input's calls and uploads: memory that
    // only grows, and a leak check over the whole heap after each input.
    device->ClearRecords();
    return 0;
}
