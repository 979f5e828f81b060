#pragma once
// TextMesh: the script face of a text drawn as a mesh in the scene. Each setter goes through
// the native setter, which rebuilds the mesh when the value changed; the colour is stored in
// four bytes, so it reads back in steps of 1/255.
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"

#include <string>

namespace TextRenderingPrivate
{
class Font;
class TextMesh;
} // namespace TextRenderingPrivate

namespace OrvaneEngine
{
class TextMeshRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;

    std::string get_text() const;
    void set_text(const std::string& value) const;
    TextRenderingPrivate::Font* get_font() const;
    void set_font(TextRenderingPrivate::Font* value) const;
    int get_fontSize() const;
    void set_fontSize(int value) const;
    int get_fontStyle() const;
    void set_fontStyle(int value) const;
    float get_offsetZ() const;
    void set_offsetZ(float value) const;
    int get_alignment() const;
    void set_alignment(int value) const;
    int get_anchor() const;
    void set_anchor(int value) const;
    float get_characterSize() const;
    void set_characterSize(float value) const;
    float get_lineSpacing() const;
    void set_lineSpacing(float value) const;
    float get_tabSize() const;
    void set_tabSize(float value) const;
    bool get_richText() const;
    void set_richText(bool value) const;
    Color get_color() const { return INTERNAL_get_color(); }
    void set_color(const Color& value) const { INTERNAL_set_color(value); }
    Color INTERNAL_get_color() const;
    void INTERNAL_set_color(const Color& value) const;

    TextRenderingPrivate::TextMesh& Native() const;
};
} // namespace OrvaneEngine
