#pragma once
// GUIText: the legacy screen-space text element. Its transform places it in viewport units
// (0 to 1 across the camera's rectangle) plus a pixel offset; it draws through the text-mesh
// cache, snapped to whole pixels or scaled with the transform, and keeps no mesh of its own.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Orvane
{
class Material;
}

namespace TextRenderingPrivate
{
class Font;
class TextMeshGenerator;

class GUIText : public GUIElement
{
    ORVANE_DECLARE_OBJECT(GUIText, GUIElement, 132, "GUIText")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    GUIText(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUIText() override;

    void Reset() override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    // In the screen's pixels (the screen manager's size, not cameraRect's), y up.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    Font* GetFont() const;
    // Either may be null when neither the element nor the default font has one.
    std::pair<Font*, Orvane::Material*> GetFontAndMaterial();
    Orvane::Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetMaterial(Orvane::Material* material);
    // The material set on the element, null when it draws with its font's.
    Orvane::Material* GetOwnMaterial() const { return m_Material; }
    void SetFont(PPtr<Font> font) { m_Font = font; }

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetRichText(bool richText) { m_RichText = richText; }
    int16_t GetAnchor() const { return m_Anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    ColorRGBA32 GetColor() const { return m_Color; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    bool GetRichText() const { return m_RichText; }

    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TextMeshGenerator* GetEntry(Font* font);
    // The block's top-left in layout units from the anchor, before the alignment correction.
    Vector2f GetAnchorOffset(const TextMeshGenerator& entry) const;
    // The transform's position (z 0) and the scale from layout units to viewport units.
    Vector3f GetPosition() const;
    Vector2f GetViewportScale(const Font& font) const;
    void CheckStoredValues();

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    PPtr<Font> m_Font;
    PPtr<Orvane::Material> m_Material;
};
} // namespace TextRenderingPrivate

void RegisterClass_GUIText();
