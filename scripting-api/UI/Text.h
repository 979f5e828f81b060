#pragma once
// Text: the maskable graphic that draws a string with a font. The script text generator lays
// the string out into glyph quads; each quad goes to the vertex helper scaled to the canvas's
// units and moved by one sub-pixel offset, so the anchor point of the text falls on a pixel.
// A second generator only measures, for the preferred sizes of layout. Texts are tracked under
// their font while enabled and lay themselves out again when its glyph atlas is rebuilt.
#include "scripting-api/TextGenerationSettings.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/MaskableGraphic.h"
#include "scripting-api/UIVertex.h"

#include <memory>
#include <string>

class Texture;

namespace OrvaneEngine
{
class TextGenerator;
}

namespace OrvaneEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
public:
    Text();
    ~Text() override;

    // A record lost from stored data reads as the defaults.
    FontData& Data() const;

    // ---- Font settings: a change marks the vertices and then the layout dirty ----
    Font get_font() const;
    // Moves the text's tracking to the new font and marks everything dirty.
    void set_font(const Font& value);
    bool get_supportRichText() const { return Data().m_RichText; }
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit() const { return Data().m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int get_resizeTextMinSize() const { return Data().m_MinSize; }
    void set_resizeTextMinSize(int value);
    int get_resizeTextMaxSize() const { return Data().m_MaxSize; }
    void set_resizeTextMaxSize(int value);
    TextAnchor get_alignment() const { return Data().get_alignment(); }
    void set_alignment(TextAnchor value);
    bool get_alignByGeometry() const { return Data().m_AlignByGeometry; }
    // Only the vertices: geometry alignment does not change the preferred size.
    void set_alignByGeometry(bool value);
    int get_fontSize() const { return Data().m_FontSize; }
    void set_fontSize(int value);
    HorizontalWrapMode get_horizontalOverflow() const { return Data().get_horizontalOverflow(); }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() const { return Data().get_verticalOverflow(); }
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing() const { return Data().m_LineSpacing; }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() const { return Data().get_fontStyle(); }
    void set_fontStyle(FontStyle value);

    // Null and empty are the same; an empty string marks only the vertices dirty.
    virtual const std::string& get_text() const;
    virtual void set_text(const std::string& value);

    TextGenerator& get_cachedTextGenerator() const;
    TextGenerator& get_cachedTextGeneratorForLayout() const;

    float get_pixelsPerUnit() const;
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);

    // The main texture of the font's material (its glyph atlas), else the graphic's material's,
    // else the shared white texture.
    Texture2D* get_mainTexture() override;

    void FontTextureChanged();
    void UpdateGeometry() override;
    void OnPopulateMesh(VertexHelper& toFill) override;
    using Graphic::OnPopulateMesh;

    void OnEnable() override;
    void OnDisable() override;

    // ---- ILayoutElement ----
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 0.0f; }
    float get_preferredWidth() const override;
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return 0.0f; }
    float get_preferredHeight() const override;
    float get_flexibleHeight() const override { return -1.0f; }
    int get_layoutPriority() const override { return 0; }

    bool IsFontRebuildSuppressedForTests() const { return m_DisableFontTextureRebuiltCallback; }

    static MonoClass* Register(MonoClass* maskableGraphic);

    // ---- Stored ----
    ScriptRef<FontData> m_FontData;
    ScriptRef<MonoString> m_Text;

protected:
    // The mesh of a given string with the text's settings: what OnPopulateMesh draws for the
    // text itself, and what a derived widget draws for a text it made from it.
    void PopulateMeshFromText(const std::string& text, VertexHelper& toFill);

private:
    void SetVerticesAndLayoutDirty();
    // get_pixelsPerUnit and GetGenerationSettings under the canvas get_canvas answered (null
    // for none), for a fill that asks for both.
    float PixelsPerUnitOn(Canvas* canvas) const;
    TextGenerationSettings GenerationSettingsOn(const Vector2& extents, Canvas* canvas) const;
    // The string as stored, for measuring: not the virtual property.
    const std::string& StoredText() const;

    mutable std::unique_ptr<TextGenerator> m_TextCache;
    mutable std::unique_ptr<TextGenerator> m_TextCacheForLayout;
    UIVertex m_TempVerts[4];
    bool m_DisableFontTextureRebuiltCallback = false;
};
} // namespace OrvaneEngine::UI
