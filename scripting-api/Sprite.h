#pragma once
// Sprite: the script face of the engine's sprite, its wrapper class. A sprite is a rectangle of
// a texture drawn as a 2D image, with its pivot, its pixels per unit and a border (left, bottom,
// right, top in pixels) that nine-slicing keeps unscaled. Everything lives in the native
// sprite: the wrapper keeps nothing of its own, and once the native sprite is destroyed every
// member raises the null-reference exception. A packed sprite lies in an atlas: its pixels sit
// in textureRect, offset by textureRectOffset inside rect.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector4.h"

#include <cstdint>
#include <vector>

class Sprite;

namespace OrvaneEngine
{
class Texture2D;

enum class SpriteMeshType : int
{
    FullRect = 0,
    Tight = 1,
};

enum class SpritePackingMode : int
{
    Tight = 0,
    Rectangle = 1,
};

class Sprite : public Object
{
public:
    // Null for a null or destroyed texture. A rectangle past the texture's right or top edge,
    // or one with a negative, NaN or infinite coordinate or size, raises ArgumentException
    // "Could not create sprite (x, y, w, h) from a WxH texture.". A density the engine refuses
    // gives null (the engine logs why).
    static ScriptRef<Sprite> Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                                    float pixelsPerUnit = 100.0f, uint32_t extrude = 0,
                                    SpriteMeshType meshType = SpriteMeshType::Tight, const Vector4& border = Vector4());
    // The wrapper of a native sprite (null for null).
    static Sprite* From(::Sprite* native);

    // The native sprite, or the null-reference exception.
    ::Sprite& NativeRef() const;

    Bounds get_bounds() const;
    Rect get_rect() const;
    float get_pixelsPerUnit() const;
    // The texture drawn from (the atlas when packed); null when it is gone.
    Texture2D* get_texture() const;
    Texture2D* get_associatedAlphaSplitTexture() const;
    // Both raise OrvaneException for a sprite packed other than as a rectangle.
    Rect get_textureRect() const;
    Vector2 get_textureRectOffset() const;
    bool get_packed() const;
    // Both raise OrvaneException "Sprite is not packed." for an unpacked sprite.
    SpritePackingMode get_packingMode() const;
    int get_packingRotation() const;
    // In pixels from the rectangle's lower-left corner.
    Vector2 get_pivot() const;
    // (left, bottom, right, top) in pixels.
    Vector4 get_border() const;
    std::vector<Vector2> get_vertices() const;
    std::vector<uint16_t> get_triangles() const;
    // Computed when stale.
    std::vector<Vector2> get_uv() const;
    // Points in rectangle pixels. A sprite scripts may not change logs "Not allowed to override
    // geometry on sprite '<name>'"; bad geometry is refused by the engine with its own error.
    void OverrideGeometry(const std::vector<Vector2>& vertices, const std::vector<uint16_t>& triangles) const;

    static void Register();
};
} // namespace OrvaneEngine
