/*
 * Lets scripts reach native GUI elements, textures, texts and layers through small reference
 * types. Each call resolves its wrapper to the native object through NativeObjectOrRaise, works on
 * that object directly and converts the values between script and native types. No native pointer
 * is kept in between, so a missing object raises at the call that needs it. Hit tests and screen
 * rectangles also need a camera rectangle, which falls back to the window.
 */
#include "scripting-api/GUIElement.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"

namespace OrvaneEngine
{
namespace
{
// The camera's pixel rectangle, or the whole window for a null camera.
Rectf CameraRectOf(const CameraRef& camera)
{
    if (camera)
        return camera.Native().GetCameraRect(false);
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager there is no window size to report, so the rectangle has no area.
    if (screen == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
}

Rect ToScript(const Rectf& r)
{
    return Rect(r.x, r.y, r.width, r.height);
}

Rectf ToNative(const Rect& r)
{
    return Rectf(r.get_x(), r.get_y(), r.get_width(), r.get_height());
}
} // namespace

// Each channel is cut down to one byte, so a colour that is set and read back may differ slightly
// from the one given.
ColorRGBA32 ToStoredColor(const Color& color)
{
    ColorRGBA32 stored;
    stored.r = ColorRGBA32::ToByte(color.r);
    stored.g = ColorRGBA32::ToByte(color.g);
    stored.b = ColorRGBA32::ToByte(color.b);
    stored.a = ColorRGBA32::ToByte(color.a);
    return stored;
}

Color FromStoredColor(ColorRGBA32 color)
{
    // Dividing by 255 maps the full byte to exactly 1; a stored 51 reads as 0.2.
    return Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// ---- GUIElement ----

::GUIElement& GUIElementRef::Native() const
{
    // The cast does not check the type, so the reference must hold a wrapper made for this kind of
    // native object. The other Native methods below rely on the same rule.
    return static_cast<::GUIElement&>(NativeObjectOrRaise(GetWrapper()));
}

GUIElementRef GUIElementRef::From(::GUIElement* element)
{
    // A null element gives an empty reference instead of a wrapper, which is how a layer's hit
    // test reports that nothing was hit.
    if (element == nullptr)
        return GUIElementRef();
    return GUIElementRef(static_cast<Object*>(::Scripting::ScriptingWrapperFor(element)));
}

bool GUIElementRef::HitTest(const Vector3& screenPosition, const CameraRef& camera) const
{
    ::GUIElement& native = Native();
    // Only x and y count; z is dropped. The element is resolved before the camera, so a missing
    // element raises first.
    return native.HitTest(Vector2f(screenPosition.x, screenPosition.y), CameraRectOf(camera));
}

Rect GUIElementRef::GetScreenRect(const CameraRef& camera) const
{
    ::GUIElement& native = Native();
    return ToScript(native.GetScreenRect(CameraRectOf(camera)));
}

// ---- GUITexture ----

::GUITexture& GUITextureRef::Native() const
{
    return static_cast<::GUITexture&>(NativeObjectOrRaise(GetWrapper()));
}

Color GUITextureRef::get_color() const
{
    const ColorRGBAf& c = Native().GetColor();
    return Color(c.r, c.g, c.b, c.a);
}

void GUITextureRef::set_color(const Color& value) const
{
    Native().SetColor(ColorRGBAf(value.r, value.g, value.b, value.a));
}

::Texture* GUITextureRef::get_texture() const
{
    return Native().GetTexture();
}

void GUITextureRef::set_texture(::Texture* value) const
{
    Native().SetTexture(value);
}

Rect GUITextureRef::get_pixelInset() const
{
    return ToScript(Native().m_PixelInset);
}

void GUITextureRef::set_pixelInset(const Rect& value) const
{
    Native().m_PixelInset = ToNative(value);
}

ScriptRef<RectOffset> GUITextureRef::get_border() const
{
    const ::GUITexture& native = Native();
    // The arguments run left, right, top, bottom. Every read makes a new RectOffset, so editing
    // the result leaves the texture unchanged until it is passed to set_border.
    return Scripting::New<RectOffset>(native.m_LeftBorder, native.m_RightBorder, native.m_TopBorder,
                                      native.m_BottomBorder);
}

void GUITextureRef::set_border(const ScriptRef<RectOffset>& value) const
{
    ::GUITexture& native = Native();
    // Checked before the first write, so a null value leaves all four borders as they were. The
    // element has been resolved by then, so a missing element is reported ahead of a null value.
    if (!value)
        throw System::NullReferenceException("GetRef");
    native.m_LeftBorder = value->left;
    native.m_RightBorder = value->right;
    native.m_TopBorder = value->top;
    native.m_BottomBorder = value->bottom;
}

// ---- GUIText ----

TextRenderingPrivate::GUIText& GUITextRef::Native() const
{
    return static_cast<TextRenderingPrivate::GUIText&>(NativeObjectOrRaise(GetWrapper()));
}

std::string GUITextRef::get_text() const
{
    return Native().GetText();
}

void GUITextRef::set_text(const std::string& value) const
{
    Native().SetText(value);
}

// Reading the material can change the element: a material that is not yet the element's own
// instance is instantiated and then stored on it. Callers can therefore edit the result, but
// should not treat this as a plain read.
Orvane::Material* GUITextRef::get_material() const
{
    TextRenderingPrivate::GUIText& native = Native();
    // The element's material, else the built-in font material its fallback font carries.
    Orvane::Material* material = native.GetOwnMaterial();
    if (material == nullptr)
        material = native.GetMaterial();
    // Neither the element nor its fallback supplied a material, so there is nothing to instantiate
    // and the element stays unchanged.
    if (material == nullptr)
        return nullptr;
    Orvane::Material* instance = Orvane::Material::GetInstantiatedMaterial(material, native, true);
    // A new instance must be put on the element, or edits through the returned pointer would go to
    // a material the element does not hold. When the same material comes back, it is left alone.
    if (instance != material)
        native.SetMaterial(instance);
    return instance;
}

void GUITextRef::set_material(Orvane::Material* value) const
{
    Native().SetMaterial(value);
}

Vector2 GUITextRef::Internal_GetPixelOffset() const
{
    const Vector2f& offset = Native().GetPixelOffset();
    return Vector2(offset.x, offset.y);
}

void GUITextRef::INTERNAL_CALL_Internal_SetPixelOffset(const Vector2& value) const
{
    Native().SetPixelOffset(Vector2f(value.x, value.y));
}

TextRenderingPrivate::Font* GUITextRef::get_font() const
{
    return Native().GetFont();
}

void GUITextRef::set_font(TextRenderingPrivate::Font* value) const
{
    Native().SetFont(PPtr<TextRenderingPrivate::Font>(value));
}

int GUITextRef::get_alignment() const
{
    return Native().GetAlignment();
}
void GUITextRef::set_alignment(int value) const
{
    // Narrowed to 16 bits without a range check: 65537 would arrive as 1. The anchor is narrowed
    // the same way.
    Native().SetAlignment(static_cast<int16_t>(value));
}
int GUITextRef::get_anchor() const
{
    return Native().GetAnchor();
}
void GUITextRef::set_anchor(int value) const
{
    Native().SetAnchor(static_cast<int16_t>(value));
}
float GUITextRef::get_lineSpacing() const
{
    return Native().GetLineSpacing();
}
void GUITextRef::set_lineSpacing(float value) const
{
    Native().SetLineSpacing(value);
}
float GUITextRef::get_tabSize() const
{
    return Native().GetTabSize();
}
void GUITextRef::set_tabSize(float value) const
{
    Native().SetTabSize(value);
}
int GUITextRef::get_fontSize() const
{
    return Native().GetFontSize();
}
void GUITextRef::set_fontSize(int value) const
{
    Native().SetFontSize(value);
}
int GUITextRef::get_fontStyle() const
{
    return Native().GetFontStyle();
}
void GUITextRef::set_fontStyle(int value) const
{
    Native().SetFontStyle(value);
}
bool GUITextRef::get_richText() const
{
    return Native().GetRichText();
}
void GUITextRef::set_richText(bool value) const
{
    Native().SetRichText(value);
}

Color GUITextRef::INTERNAL_get_color() const
{
    // Text colours are held as bytes, unlike the float colours of GUITexture, so both accessors go
    // through the stored-colour conversions.
    return FromStoredColor(Native().GetColor());
}

void GUITextRef::INTERNAL_set_color(const Color& value) const
{
    Native().SetColor(ToStoredColor(value));
}

// ---- GUILayer ----

::GUILayer& GUILayerRef::Native() const
{
    return static_cast<::GUILayer&>(NativeObjectOrRaise(GetWrapper()));
}

GUIElementRef GUILayerRef::HitTest(const Vector3& screenPosition) const
{
    // No camera is passed here, unlike the element's own hit test; the layer gets only the x and y
    // of the position.
    return GUIElementRef::From(Native().HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}
} // namespace OrvaneEngine
