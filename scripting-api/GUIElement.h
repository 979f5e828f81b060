#pragma once
// The script faces of the older screen-space GUI: GUIElement and its two kinds, GUITexture and
// GUIText, and GUILayer, the camera component that picks them. Thin handles over the native
// components; a null or destroyed one raises the null-reference exception. Textures, fonts
// and materials are passed as the engine objects themselves.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Color.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>

class GUIElement;
class GUILayer;
class GUITexture;
class Texture;
struct ColorRGBA32;
namespace TextRenderingPrivate
{
class Font;
class GUIText;
} // namespace TextRenderingPrivate
namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class GUIElementRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;

    // Against the camera's pixel rectangle; a null camera means the whole window.
    bool HitTest(const Vector3& screenPosition, const CameraRef& camera) const;
    bool HitTest(const Vector3& screenPosition) const { return HitTest(screenPosition, CameraRef()); }
    Rect GetScreenRect(const CameraRef& camera) const;
    Rect GetScreenRect() const { return GetScreenRect(CameraRef()); }

    static GUIElementRef From(::GUIElement* element);
    ::GUIElement& Native() const;
};

class GUITextureRef : public GUIElementRef
{
public:
    using GUIElementRef::GUIElementRef;

    // Four floats, kept as they are.
    Color get_color() const;
    void set_color(const Color& value) const;
    ::Texture* get_texture() const;
    void set_texture(::Texture* value) const;
    Rect get_pixelInset() const;
    void set_pixelInset(const Rect& value) const;
    // A new offset holding a copy: changing it leaves the texture's border alone.
    ScriptRef<RectOffset> get_border() const;
    // A null offset raises the null-reference exception ("GetRef").
    void set_border(const ScriptRef<RectOffset>& value) const;

    ::GUITexture& Native() const;
};

class GUITextRef : public GUIElementRef
{
public:
    using GUIElementRef::GUIElementRef;

    std::string get_text() const;
    void set_text(const std::string& value) const;
    // The element's own instance of its material (of the built-in font material when none is
    // set): the first read replaces a shared material by a copy this element owns.
    Orvane::Material* get_material() const;
    void set_material(Orvane::Material* value) const;
    Vector2 get_pixelOffset() const { return Internal_GetPixelOffset(); }
    void set_pixelOffset(const Vector2& value) const { Internal_SetPixelOffset(value); }
    Vector2 Internal_GetPixelOffset() const;
    void Internal_SetPixelOffset(const Vector2& value) const { INTERNAL_CALL_Internal_SetPixelOffset(value); }
    void INTERNAL_CALL_Internal_SetPixelOffset(const Vector2& value) const;
    TextRenderingPrivate::Font* get_font() const;
    void set_font(TextRenderingPrivate::Font* value) const;
    int get_alignment() const;
    void set_alignment(int value) const;
    int get_anchor() const;
    void set_anchor(int value) const;
    float get_lineSpacing() const;
    void set_lineSpacing(float value) const;
    float get_tabSize() const;
    void set_tabSize(float value) const;
    int get_fontSize() const;
    void set_fontSize(int value) const;
    int get_fontStyle() const;
    void set_fontStyle(int value) const;
    bool get_richText() const;
    void set_richText(bool value) const;
    // Stored as four bytes: a colour read back is rounded to steps of 1/255.
    Color get_color() const { return INTERNAL_get_color(); }
    void set_color(const Color& value) const { INTERNAL_set_color(value); }
    Color INTERNAL_get_color() const;
    void INTERNAL_set_color(const Color& value) const;

    TextRenderingPrivate::GUIText& Native() const;
};

class GUILayerRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;

    // The topmost element under the point for this layer's camera, or null.
    GUIElementRef HitTest(const Vector3& screenPosition) const;

    ::GUILayer& Native() const;
};

// Colours stored in four bytes, as GUIText and TextMesh keep them: 0 for components not above
// 0 (NaN included), 255 above 1, else the nearest step.
ColorRGBA32 ToStoredColor(const Color& color);
Color FromStoredColor(ColorRGBA32 color);
} // namespace OrvaneEngine
