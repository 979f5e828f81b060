#include "scripting-api/TextMesh.h"

#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "scripting-api/GUIElement.h"

namespace OrvaneEngine
{
TextRenderingPrivate::TextMesh& TextMeshRef::Native() const
{
    return static_cast<TextRenderingPrivate::TextMesh&>(NativeObjectOrRaise(GetWrapper()));
}

std::string TextMeshRef::get_text() const
{
    return Native().GetText();
}
void TextMeshRef::set_text(const std::string& value) const
{
    Native().SetText(value);
}
TextRenderingPrivate::Font* TextMeshRef::get_font() const
{
    return Native().GetFont();
}
void TextMeshRef::set_font(TextRenderingPrivate::Font* value) const
{
    Native().SetFont(PPtr<TextRenderingPrivate::Font>(value));
}
int TextMeshRef::get_fontSize() const
{
    return Native().GetFontSize();
}
void TextMeshRef::set_fontSize(int value) const
{
    Native().SetFontSize(value);
}
int TextMeshRef::get_fontStyle() const
{
    return Native().GetFontStyle();
}
void TextMeshRef::set_fontStyle(int value) const
{
    Native().SetFontStyle(value);
}
float TextMeshRef::get_offsetZ() const
{
    return Native().GetOffsetZ();
}
void TextMeshRef::set_offsetZ(float value) const
{
    Native().SetOffsetZ(value);
}
int TextMeshRef::get_alignment() const
{
    return Native().GetAlignment();
}
void TextMeshRef::set_alignment(int value) const
{
    Native().SetAlignment(static_cast<short>(value));
}
int TextMeshRef::get_anchor() const
{
    return Native().GetAnchor();
}
void TextMeshRef::set_anchor(int value) const
{
    Native().SetAnchor(static_cast<short>(value));
}
float TextMeshRef::get_characterSize() const
{
    return Native().GetCharacterSize();
}
void TextMeshRef::set_characterSize(float value) const
{
    Native().SetCharacterSize(value);
}
float TextMeshRef::get_lineSpacing() const
{
    return Native().GetLineSpacing();
}
void TextMeshRef::set_lineSpacing(float value) const
{
    Native().SetLineSpacing(value);
}
float TextMeshRef::get_tabSize() const
{
    return Native().GetTabSize();
}
void TextMeshRef::set_tabSize(float value) const
{
    Native().SetTabSize(value);
}
bool TextMeshRef::get_richText() const
{
    return Native().GetRichText();
}
void TextMeshRef::set_richText(bool value) const
{
    Native().SetRichText(value);
}

Color TextMeshRef::INTERNAL_get_color() const
{
    return FromStoredColor(Native().GetColor());
}

void TextMeshRef::INTERNAL_set_color(const Color& value) const
{
    Native().SetColor(ToStoredColor(value));
}
} // namespace OrvaneEngine
