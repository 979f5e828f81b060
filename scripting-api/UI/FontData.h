#pragma once
// FontData: the stored font settings of a UI text. Setters only store; the text that owns the
// record compares and marks itself dirty. Values read from data are clamped after loading, so a
// stored size outside 0..300 or limits on the wrong side of the size never reach the generator.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Font.h"
#include "scripting-api/TextGenerationSettings.h"

namespace OrvaneEngine::UI
{
class FontData : public MonoObject
{
public:
    // Every field zero, false or null; defaultFontData() gives the defaults.
    FontData() = default;
    static ScriptRef<FontData> defaultFontData();

    Font get_font() const { return Font(static_cast<Object*>(m_Font.Get())); }
    void set_font(const Font& value) { m_Font = value.GetWrapper(); }
    int get_fontSize() const { return m_FontSize; }
    void set_fontSize(int value) { m_FontSize = value; }
    FontStyle get_fontStyle() const { return static_cast<FontStyle>(m_FontStyle); }
    void set_fontStyle(FontStyle value) { m_FontStyle = static_cast<int32_t>(value); }
    bool get_bestFit() const { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int get_minSize() const { return m_MinSize; }
    void set_minSize(int value) { m_MinSize = value; }
    int get_maxSize() const { return m_MaxSize; }
    void set_maxSize(int value) { m_MaxSize = value; }
    TextAnchor get_alignment() const { return static_cast<TextAnchor>(m_Alignment); }
    void set_alignment(TextAnchor value) { m_Alignment = static_cast<int32_t>(value); }
    bool get_alignByGeometry() const { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool get_richText() const { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    HorizontalWrapMode get_horizontalOverflow() const { return static_cast<HorizontalWrapMode>(m_HorizontalOverflow); }
    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = static_cast<int32_t>(value); }
    VerticalWrapMode get_verticalOverflow() const { return static_cast<VerticalWrapMode>(m_VerticalOverflow); }
    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = static_cast<int32_t>(value); }
    float get_lineSpacing() const { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() {}
    // Size to 0..300, then the minimum to 0..size, then the maximum to size..300.
    void OnAfterDeserialize();

    static MonoClass* Register();
    static MonoClass* Class();

    // ---- Stored ----
    ScriptRef<MonoObject> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_BestFit = false;
    int32_t m_MinSize = 0;
    int32_t m_MaxSize = 0;
    int32_t m_Alignment = 0;
    bool m_AlignByGeometry = false;
    bool m_RichText = false;
    int32_t m_HorizontalOverflow = 0;
    int32_t m_VerticalOverflow = 0;
    float m_LineSpacing = 0.0f;
};
} // namespace OrvaneEngine::UI
