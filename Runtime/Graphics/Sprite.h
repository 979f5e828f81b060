#pragma once
// Sprite: a rectangle of a 2D texture with a pivot, a border for sliced drawing and a
// pixels-to-units scale, and the mesh that draws it (a quad over the rectangle, or a tight
// mesh). UVs are not stored: they follow from the mesh, the UV transform and the texture's
// size, so a texture that changes size only marks its sprites' UVs stale.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

struct ChannelAssigns;

enum SpriteMeshType : int
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

class Sprite : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Sprite, NamedObject, static_cast<ClassIDType>(213), "Sprite")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Sprite(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Sprite() override;

    // A read with a broken mesh (an index past the vertices, an index count not a multiple of
    // 3, more than 65535 vertices), a texture rectangle outside the texture or a pixels-to-units
    // value that is not a positive finite number is refused with an error naming the sprite: it
    // keeps no geometry and draws nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Builds the whole sprite; pivot normalised over the rectangle. False, leaving the sprite
    // as it was, for a missing texture or a pixels-to-units value that is not a positive
    // finite number.
    bool Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, bool isPolygon);
    // Recomputes the UVs (they are not stored).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    SpriteRenderData& GetRenderData(bool = false) { return m_RD; }
    const SpriteRenderData& GetRenderData(bool = false) const { return m_RD; }
    SpriteRenderData& GetRenderDataForPlayMode() { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }

    // (uMin, vMin, uMax, vMax); (0, 0, 1, 1) without a texture.
    Vector4f GetOuterUVs(bool = false) const;
    Vector4f GetInnerUVs(bool = false) const;
    // The pivot in pixels from the rectangle's lower-left corner.
    Vector2f GetPivot() const;
    // The pivot normalised over the texture rectangle.
    Vector2f GetSourcePivot() const;
    // (left, bottom, right, top) between the rectangle and the texture rectangle.
    Vector4f GetPadding(bool = false) const;
    // The local box of the rectangle (always the full rectangle, also for tight meshes).
    AABB GetBounds(const Vector2f& offset, bool flipX, bool flipY) const;
    // Replaces the mesh with caller geometry in rectangle pixels; false, with an error and the
    // mesh unchanged, for geometry that breaks the mesh's rules.
    bool OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);
    bool CanAccessFromScript() const { return (m_RD.settingsRaw & kSpriteTightMesh) != 0; }
    // The outline of the opaque pixels (a polygon sprite: of its mesh) in local units, relative to
    // the pivot. A negative extrude means the sprite's own. A non-empty list is kept as given.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                         std::vector<dynamic_array<Vector2f>>& outline, int extrude);

    // Marks the UVs of every sprite stale (a texture was reloaded or resized).
    static void ReloadAll();

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};

// The vertex channels a sprite draw supplies: position, colour and first UV always; normal and
// tangent when the channel assignment's source has them.
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels);
// A pixels-to-units value a sprite can divide by.
bool IsValidPixelsToUnits(float pixelsToUnits);

void RegisterClass_Sprite();
