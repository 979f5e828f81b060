#pragma once
// TextMesh: the 3D text component. It draws its string through the MeshRenderer on its game
// object, using a copy of the cached text mesh transformed into the object's local space
// (one layout unit = character size x the font's pixel scale world units, y up).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <string>

class Mesh;

namespace TextRenderingPrivate
{
class Font;

class TextMesh : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(TextMesh, Orvane::Component, 102, "TextMesh")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TextMesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TextMesh() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    void ApplyToMesh();
    Mesh* GetMesh();
    Font* GetFont() const;
    void SetupMeshRenderer();
    // Rebuilds every text mesh: the atlas they sample was rebuilt.
    static void ApplyToAllTextMeshes();

    // Each stores and rebuilds only when the value differs.
    void SetText(const std::string& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetAlignment(short alignment);
    void SetOffsetZ(float offset);
    void SetAnchor(short anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool richText);
    void SetColor(ColorRGBA32 color);

    const std::string& GetText() const { return m_Text; }
    PPtr<Font> GetFontPPtr() const { return m_Font; }
    float GetOffsetZ() const { return m_OffsetZ; }
    short GetAlignment() const { return m_Alignment; }
    short GetAnchor() const { return m_Anchor; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    ColorRGBA32 GetColor() const { return m_Color; }
    bool GetRichText() const { return m_RichText; }

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void CheckStoredValues();

    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_RichText = true;
    // By instance id: the mesh may already be gone when the component is cleaned up.
    PPtr<Mesh> m_Mesh;
};
} // namespace TextRenderingPrivate

void RegisterClass_TextMesh();
