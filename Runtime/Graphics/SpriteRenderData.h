#pragma once
// What a sprite draws: its texture, the part of the texture the mesh covers, the mesh itself
// (shared with renderers by reference count, so the sprite writes a copy when it is shared)
// and the transform from mesh positions to texture pixels that the UVs are derived from.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Sprite;
class Texture2D;

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    // Version 2 stores the position only; version 1 also carried the UVs.
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if (transfer.IsOldVersion(1))
            transfer.Transfer(uv, "uv");
    }
};

class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    static SharedSpriteRenderData* Create();
    SharedSpriteRenderData* Clone() const;
    void Release() const { ThreadSharedObject::Release(kMemSprites); }

    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices; // three per triangle

private:
    ~SharedSpriteRenderData() override = default;
};

// settingsRaw bits.
enum SpriteSettingsBits : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackingModeBit = 1u << 1,
    kSpriteRotationShift = 2,
    kSpriteRotationMask = 0xFu << kSpriteRotationShift,
    kSpriteTightMesh = 1u << 6,
};

struct SpriteRenderData
{
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The mesh block, made empty when there is none.
    SharedSpriteRenderData& GetSharedData();
    const SharedSpriteRenderData* PeekSharedData() const { return m_SharedData; }
    // The block becomes the sprite's alone (copied when a renderer holds it too).
    void UnshareData();
    // A counted reference for a holder that draws; released with SharedSpriteRenderData::Release.
    SharedSpriteRenderData* AcquireSharedData();

    // The quad over the rectangle, centred on the pivot.
    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // The tight mesh: the opaque pixels of the texture's rectangle (automatic detail, holes kept),
    // or a polygon sprite's given outline. meshRect receives the mesh's bounds in pixels of the
    // rectangle's block; the mesh is left as it was when it cannot be generated.
    void GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, uint32_t extrude,
                          Rectf& meshRect, bool isPolygon, std::vector<dynamic_array<Vector2f>>* outline);
    // Recomputes the UVs when stale or forced; nothing while the texture cannot be resolved.
    void CalculateUVsIfNeeded(bool force, const Vector2f& sourcePivot, const Rectf& rect);
    static void RecalculateUVs(std::vector<SpriteVertex>& vertices, const Texture2D& texture,
                               const Vector2f& sourcePivot, const Rectf& rect, const Vector4f& uvTransform,
                               const Rectf& textureRect, const Vector2f& textureRectOffset, uint32_t rotation);
    // The two halves of a geometry override: points in rectangle pixels, and indices.
    void SetVertices(const Vector2f* points, size_t count, const Sprite& sprite);
    void SetIndices(const uint16_t* indices, size_t count);

    uint32_t GetRotation() const { return (settingsRaw & kSpriteRotationMask) >> kSpriteRotationShift; }

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvStale = true;

private:
    SharedSpriteRenderData* m_SharedData = nullptr;
};
