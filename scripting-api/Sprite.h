#pragma once
// Sprite: a rectangle of a texture drawn as a 2D image, with its pivot, its pixels per unit
// and a border (left, bottom, right, top in pixels) that nine-slicing keeps unscaled. A packed
// sprite has its transparent margins cut: its pixels sit in textureRect, offset by
// textureRectOffset inside rect.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector4.h"

namespace OrvaneEngine
{
class Texture2D;

class Sprite : public MonoObject
{
public:
    // The rect's pixels of the texture; the border is clamped to 0..the rect's size.
    static ScriptRef<Sprite> Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                                    const Vector4& border = Vector4());

    Texture2D* get_texture() const { return m_Texture.Get(); }
    const Rect& get_rect() const { return m_Rect; }
    const Rect& get_textureRect() const { return m_TextureRect; }
    const Vector2& get_textureRectOffset() const { return m_TextureRectOffset; }
    const Vector2& get_pivot() const { return m_Pivot; }
    const Vector4& get_border() const { return m_Border; }
    float get_pixelsPerUnit() const { return m_PixelsPerUnit; }
    // Cuts the margins: the kept pixels are textureRect of the texture, at offset in rect.
    void SetPacking(const Rect& textureRect, const Vector2& offset);

private:
    ScriptRef<Texture2D> m_Texture;
    Rect m_Rect;
    Rect m_TextureRect;
    Vector2 m_TextureRectOffset;
    Vector2 m_Pivot;
    Vector4 m_Border;
    float m_PixelsPerUnit = 100.0f;
};
} // namespace OrvaneEngine
