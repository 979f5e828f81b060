/*
 * Builds and checks the mesh of a sprite and maps it onto its texture. The vertices and indices
 * sit in a reference-counted block that others may hold, so code that changes them calls
 * UnshareData first and the other holders keep the old mesh. Initialize and reading fill the block
 * and mark the UVs stale; AwakeFromLoad then has CalculateUVsIfNeeded derive them from the
 * positions, uvTransform and the texture's size. OverrideGeometry replaces the mesh after checking
 * it and recomputes the UVs at once. A mesh that fails the checks on loading is emptied, not
 * repaired.
 */
#include "Runtime/Graphics/Sprite.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Sprite, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Sprite)

namespace
{
// The constructor adds each sprite and the destructor takes it out, so ReloadAll meets no dead
// pointers.
std::vector<Sprite*> gSprites;
// With 65535 vertices the highest index is 65534, which fits the 16-bit indices.
constexpr size_t kMaxSpriteVertices = 65535;

// Why a mesh cannot be drawn; null when it can.
const char* CheckSpriteMesh(size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    if (vertexCount > kMaxSpriteVertices)
        return "more than 65535 vertices";
    // Zero indices pass this test and the loop below, so an empty mesh counts as valid. Transfer
    // relies on that when it empties a refused one.
    if (indexCount % 3 != 0)
        return "index count not a multiple of 3";
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return "index past the vertices";
    return nullptr;
}
// Touching the edge is allowed: x 96 with width 32 fits a texture 128 wide. Comparisons with NaN
// are false, so a NaN rectangle would count as inside; Transfer therefore tests for finite values
// first.
bool OutsideTexture(const Rectf& r, const Texture2D& texture)
{
    return r.x < 0.0f || r.y < 0.0f || r.width < 0.0f || r.height < 0.0f ||
           r.x + r.width > static_cast<float>(texture.GetDataWidth()) ||
           r.y + r.height > static_cast<float>(texture.GetDataHeight());
}
} // namespace

// Positions, bounds and outlines are divided by this value, so zero, NaN and infinity have to be
// kept out.
bool IsValidPixelsToUnits(float pixelsToUnits)
{
    return std::isfinite(pixelsToUnits) && pixelsToUnits > 0.0f;
}

// ---- The mesh block ----

SharedSpriteRenderData* SharedSpriteRenderData::Create()
{
    return ORVANE_NEW(SharedSpriteRenderData, kMemSprites)();
}

// Copies both arrays, so the new block can be changed without the old one's holders noticing.
SharedSpriteRenderData* SharedSpriteRenderData::Clone() const
{
    SharedSpriteRenderData* copy = Create();
    copy->vertices = vertices;
    copy->indices = indices;
    return copy;
}

SpriteRenderData::SpriteRenderData() : m_SharedData(SharedSpriteRenderData::Create()) {}

SpriteRenderData::~SpriteRenderData()
{
    if (m_SharedData)
        m_SharedData->Release();
}

// Creates an empty block when there is none, so callers can use the result without a null test.
SharedSpriteRenderData& SpriteRenderData::GetSharedData()
{
    if (!m_SharedData)
        m_SharedData = SharedSpriteRenderData::Create();
    return *m_SharedData;
}

// The caller owns the added reference and must Release it. While it is held, the next UnshareData
// moves this object to a copy and leaves the caller's block as it is.
SharedSpriteRenderData* SpriteRenderData::AcquireSharedData()
{
    SharedSpriteRenderData& data = GetSharedData();
    data.AddRef();
    return &data;
}

// A count of 1 means nobody else holds the block, so it can be written in place. References to the
// block taken before this call may be out of date after it.
void SpriteRenderData::UnshareData()
{
    if (!m_SharedData || m_SharedData->GetRefCount() == 1)
        return;
    // Cloned while our own reference is still held: another holder may let go meanwhile, and
    // releasing first could then delete the block being copied.
    SharedSpriteRenderData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    // The mesh arrays are written in place: a renderer's copy must not see it.
    UnshareData();
    SharedSpriteRenderData& data = GetSharedData();
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(data.vertices, "vertices");
    transfer.Transfer(data.indices, "indices");
    // The indices are 16 bits wide, so their end may fall off an alignment boundary.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
}

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float ppu)
{
    UnshareData();
    SharedSpriteRenderData& data = GetSharedData();
    // Maps a local position back to texture pixels: x * uvTransform.x + uvTransform.y, and
    // likewise y with z and w. A 64 x 64 rectangle at the origin with no offset and 100 pixels per
    // unit gives (100, 32, 100, 32), so the corner at -0.32 returns to pixel 0 and the one at 0.32
    // to pixel 64. The offset is added here because it is subtracted from the positions below.
    uvTransform = Vector4f(ppu, rect.x + rect.width * 0.5f + offset.x, ppu, rect.y + rect.height * 0.5f + offset.y);
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    // Rewritten in place when the arrays already have the room.
    data.vertices.resize(4);
    data.vertices[0].pos = Vector3f((-hw - offset.x) / ppu, (hh - offset.y) / ppu, 0.0f);
    data.vertices[1].pos = Vector3f((hw - offset.x) / ppu, (hh - offset.y) / ppu, 0.0f);
    data.vertices[2].pos = Vector3f((-hw - offset.x) / ppu, (-hh - offset.y) / ppu, 0.0f);
    data.vertices[3].pos = Vector3f((hw - offset.x) / ppu, (-hh - offset.y) / ppu, 0.0f);
    // Zero is a placeholder; the real values come from CalculateUVsIfNeeded.
    for (SpriteVertex& vertex : data.vertices)
        vertex.uv = Vector2f(0.0f, 0.0f);
    // The vertices run top left, top right, bottom left, bottom right. Both triangles share the
    // edge between 1 and 2 and wind the same way.
    data.indices.assign({0, 1, 2, 2, 1, 3});
}

void SpriteRenderData::GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float ppu, uint32_t extrude,
                                        Rectf& meshRect, bool isPolygon, std::vector<dynamic_array<Vector2f>>* outline)
{
    UnshareData();
    SharedSpriteRenderData& data = GetSharedData();
    SpriteOutlineOutputs outputs;
    // The outline generator writes straight into this block, so UnshareData has to come before
    // these addresses are taken. The rectangle it returns through meshRect is relative to rect;
    // Initialize adds the origin.
    outputs.vertices = &data.vertices;
    outputs.indices = &data.indices;
    outputs.meshRect = &meshRect;
    outputs.uvTransform = &uvTransform;
    GenerateSpriteOutline(texture, ppu, rect, offset, -1.0f, 0, true, extrude, 1, isPolygon, outline, outputs);
}

// Without a texture it returns with uvStale unchanged, so stale UVs stay marked for a later call.
// SetVertices forces the work, since new positions make the old UVs wrong even when the flag is
// clear.
void SpriteRenderData::CalculateUVsIfNeeded(bool force, const Vector2f& sourcePivot, const Rectf& rect)
{
    if (!uvStale && !force)
        return;
    Texture2D* resolved = texture;
    if (!resolved)
        return;
    UnshareData();
    RecalculateUVs(GetSharedData().vertices, *resolved, sourcePivot, rect, uvTransform, textureRect, textureRectOffset,
                   GetRotation());
    uvStale = false;
}

void SpriteRenderData::RecalculateUVs(std::vector<SpriteVertex>& vertices, const Texture2D& texture,
                                      const Vector2f& sourcePivot, const Rectf& rect, const Vector4f& uvTransform,
                                      const Rectf& textureRect, const Vector2f& textureRectOffset, uint32_t rotation)
{
    // UVs are fractions of the GL size, whereas OutsideTexture compares with the data size.
    const float W = static_cast<float>(texture.GetGLWidth());
    const float H = static_cast<float>(texture.GetGLHeight());
    // A texture without size has no texels to map to.
    if (!(W > 0.0f) || !(H > 0.0f) || rotation > 4)
        return;
    const float originX = uvTransform.y - rect.width * sourcePivot.x + textureRectOffset.x;
    const float originY = uvTransform.w - rect.height * sourcePivot.y + textureRectOffset.y;
    // The sum of the rectangle's two edges, so that uSum - u mirrors u inside the rectangle. For a
    // quad at x 32, 64 wide, in a texture 128 wide, uSum is (32 + 32 + 64) / 128 = 1, and the left
    // edge at 0.25 goes to the right edge at 0.75.
    const float uSum = (originX + originX + textureRect.width) / W;
    const float vSum = (originY + originY + textureRect.height) / H;
    for (SpriteVertex& vertex : vertices)
    {
        const float px = vertex.pos.x * uvTransform.x + uvTransform.y;
        const float py = vertex.pos.y * uvTransform.z + uvTransform.w;
        // 1 mirrors u, 2 mirrors v, 3 mirrors both and 4 swaps the axes. Larger values have
        // already returned above, so each vertex gets a new UV here.
        switch (rotation)
        {
        case 0:
            vertex.uv = Vector2f(px / W, py / H);
            break;
        case 1:
            vertex.uv = Vector2f(uSum - px / W, py / H);
            break;
        case 2:
            vertex.uv = Vector2f(px / W, vSum - py / H);
            break;
        case 3:
            vertex.uv = Vector2f(uSum - px / W, vSum - py / H);
            break;
        // Local y drives u and local x drives v, so each scale and origin in uvTransform is
        // applied to the other coordinate.
        case 4:
            vertex.uv = Vector2f((vertex.pos.y * uvTransform.x + uvTransform.y) / W,
                                 (vertex.pos.x * uvTransform.z + uvTransform.w) / H);
            break;
        }
    }
}

// Points arrive in pixels from the lower left corner of the sprite's rectangle and become units
// from the pivot: with width 64, no offset and 100 pixels per unit, x 0 becomes -0.32 and x 64
// becomes 0.32. uvTransform is used as it stands, so it must already fit this rectangle. The
// points are not checked here; OverrideGeometry does that.
void SpriteRenderData::SetVertices(const Vector2f* points, size_t count, const Sprite& sprite)
{
    UnshareData();
    SharedSpriteRenderData& data = GetSharedData();
    const Rectf& rect = sprite.GetRect();
    const Vector2f& offset = sprite.GetOffset();
    const float ppu = sprite.GetPixelsToUnits();
    data.vertices.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        data.vertices[i].pos = Vector3f((points[i].x - (rect.width * 0.5f + offset.x)) / ppu,
                                        (points[i].y - (rect.height * 0.5f + offset.y)) / ppu, 0.0f);
        data.vertices[i].uv = Vector2f(0.0f, 0.0f);
    }
    // Without a texture this leaves the zero UVs written above.
    CalculateUVsIfNeeded(true, sprite.GetSourcePivot(), rect);
}

// Belongs after SetVertices with a matching array, since indices kept from a longer mesh could
// point past the new vertices.
void SpriteRenderData::SetIndices(const uint16_t* indices, size_t count)
{
    UnshareData();
    GetSharedData().indices.assign(indices, indices + count);
}

// ---- Sprite ----

Sprite::Sprite(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    gSprites.push_back(this);
}

Sprite::~Sprite()
{
    gSprites.erase(std::remove(gSprites.begin(), gSprites.end(), this), gSprites.end());
}

// Only sets the flag; the UVs change when CalculateUVsIfNeeded next runs for the sprite.
void Sprite::ReloadAll()
{
    for (Sprite* sprite : gSprites)
        sprite->m_RD.uvStale = true;
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if (!transfer.IsReading())
        return;
    // The UVs depend on the texture's size, and the texture may not be loaded yet, so
    // AwakeFromLoad computes them.
    m_RD.uvStale = true;

    // The outline and every draw read these arrays: a broken mesh is dropped whole.
    SharedSpriteRenderData& data = m_RD.GetSharedData();
    // The first refusal found is the one reported; the later tests are skipped once it is set.
    const char* refusal = CheckSpriteMesh(data.vertices.size(), data.indices.data(), data.indices.size());
    if (!refusal && !IsValidPixelsToUnits(m_PixelsToUnits))
        refusal = "pixels to units must be a positive finite number";
    const Rectf& r = m_RD.textureRect;
    auto finite = [](const Rectf& rect) {
        return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
               std::isfinite(rect.height);
    };
    if (!refusal && !(finite(r) && finite(m_Rect)))
        refusal = "rectangle is not finite";
    // A texture still on disk cannot be read from inside a read (a bundle loads the sprite before
    // its texture): AwakeFromLoad checks the rectangle against it then.
    if (!refusal)
    {
        if (auto* texture = dynamic_object_cast<Texture2D>(Object::IDToPointer(m_RD.texture.GetInstanceID())))
        {
            if (OutsideTexture(r, *texture))
                refusal = "texture rectangle outside the texture";
        }
    }
    if (!refusal)
        return;
    ErrorStringObject(Format("Sprite '%s' refused: %s (%zu vertices, %zu indices)", GetName(), refusal,
                             data.vertices.size(), data.indices.size())
                          .c_str(),
                      GetInstanceID());
    // Only the mesh is dropped; the rectangles, border and texture stay as read. The block is
    // already private here, because SpriteRenderData::Transfer unshared it before reading.
    data.vertices.clear();
    data.indices.clear();
    // GetBounds and GenerateOutline divide by this even when the mesh is empty, so a usable value
    // must remain.
    if (!IsValidPixelsToUnits(m_PixelsToUnits))
        m_PixelsToUnits = 100.0f;
}

// Both refusals come before the first member is written, so a failed call leaves the sprite
// unchanged.
bool Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                        uint32_t extrude, SpriteMeshType meshType, const Vector4f& border, bool isPolygon)
{
    if (!texture)
    {
        ErrorStringObject("Sprite creation failed: no texture", GetInstanceID());
        return false;
    }
    if (!IsValidPixelsToUnits(pixelsToUnits))
    {
        ErrorStringObject(Format("Sprite creation failed: pixels to units %f must be a positive finite number",
                                 static_cast<double>(pixelsToUnits))
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    m_Rect = rect;
    // The pivot's distance from the centre of the rectangle, in pixels: at width 64 a pivot of 0.5
    // gives 0 and a pivot of 0 gives -32.
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    // Set before the mesh is built, because GenerateFullMesh passes this member to the outline
    // generator.
    m_RD.texture = texture;
    // A tight mesh needs the pixels in memory and is not worth it below 32 pixels a side: such a
    // sprite draws its quad, still marked tight.
    const SharedTextureData* pixels = texture->GetSharedTextureData();
    // A polygon sprite takes the full mesh path whatever its size, and without the test for
    // pixels.
    const bool tight = isPolygon || (meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f &&
                                     pixels && pixels->HasData());
    if (tight)
    {
        Rectf meshRect;
        m_RD.GenerateFullMesh(m_Rect, m_Offset, pixelsToUnits, extrude, meshRect, isPolygon, nullptr);
        // meshRect is relative to the sprite's rectangle: with m_Rect.x at 100 and meshRect.x at
        // 4, textureRect starts at 104 and textureRectOffset.x becomes 4.
        m_RD.textureRect = Rectf(meshRect.x + m_Rect.x, meshRect.y + m_Rect.y, meshRect.width, meshRect.height);
        m_RD.settingsRaw |= kSpriteTightMesh;
    }
    else
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
        // Replaces the tight bit alone and keeps the other settings.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteTightMesh) | ((meshType & 1) ? kSpriteTightMesh : 0u);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // No UVs are computed here; the vertices need a later CalculateUVsIfNeeded, such as the one in
    // AwakeFromLoad.
    m_RD.uvStale = true;
    return true;
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const SharedSpriteRenderData* stored = m_RD.PeekSharedData();
    // Outside a load from disk the pointer stays null, which skips the rectangle check below.
    const Texture2D* texture = (mode & kDidLoadFromDisk) != 0 ? static_cast<Texture2D*>(m_RD.texture) : nullptr;
    if (texture != nullptr && stored != nullptr && !stored->vertices.empty() &&
        OutsideTexture(m_RD.textureRect, *texture))
    {
        // Another holder may share the block, and clearing it in place would empty that holder's
        // mesh too. The block is fetched again afterwards because it may now be a copy.
        m_RD.UnshareData();
        SharedSpriteRenderData& data = m_RD.GetSharedData();
        ErrorStringObject(Format("Sprite '%s' refused: texture rectangle outside the texture (%zu vertices, %zu "
                                 "indices)",
                                 GetName(), data.vertices.size(), data.indices.size())
                              .c_str(),
                          GetInstanceID());
        data.vertices.clear();
        data.indices.clear();
    }
    m_RD.CalculateUVsIfNeeded(false, GetSourcePivot(), m_Rect);
}

// Left, bottom, right and top as fractions of the texture: a textureRect at (32, 0) of 64 x 64 in
// a 128 x 128 texture gives (0.25, 0, 0.75, 0.5). Without a usable texture it answers the full 0
// to 1 range.
Vector4f Sprite::GetOuterUVs(bool) const
{
    const Texture2D* texture = m_RD.texture;
    if (!texture || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = static_cast<float>(texture->GetGLWidth());
    const float H = static_cast<float>(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H);
}

Vector4f Sprite::GetInnerUVs(bool) const
{
    const Texture2D* texture = m_RD.texture;
    if (!texture || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = static_cast<float>(texture->GetGLWidth());
    const float H = static_cast<float>(texture->GetGLHeight());
    // Taking the offset away leads from the trimmed textureRect back to the origin of the whole
    // sprite, from which the border is measured. A 64 wide sprite at x 0 with borders of 8 in a
    // 128 wide texture gets 8 / 128 = 0.0625 and 56 / 128 = 0.4375.
    const float ox = m_RD.textureRect.x - m_RD.textureRectOffset.x;
    const float oy = m_RD.textureRect.y - m_RD.textureRectOffset.y;
    return Vector4f((ox + m_Border.x) / W, (oy + m_Border.y) / H, (ox + m_Rect.width - m_Border.z) / W,
                    (oy + m_Rect.height - m_Border.w) / H);
}

// In pixels from the rectangle's lower left corner: width 64 with offset -32 gives 0.
Vector2f Sprite::GetPivot() const
{
    return Vector2f(m_Rect.width * 0.5f + m_Offset.x, m_Rect.height * 0.5f + m_Offset.y);
}

// A fraction of textureRect, not of m_Rect: width 40 with offset -10 gives (20 - 10) / 40 = 0.25.
Vector2f Sprite::GetSourcePivot() const
{
    const Rectf& r = m_RD.textureRect;
    // An empty texture rectangle has no inside to normalise over.
    const float x = r.width != 0.0f ? (r.width * 0.5f + m_Offset.x) / r.width : 0.5f;
    const float y = r.height != 0.0f ? (r.height * 0.5f + m_Offset.y) / r.height : 0.5f;
    return Vector2f(x, y);
}

// The space trimmed off at the left, bottom, right and top: a width of 64 with offset 4 and a
// trimmed width of 50 leaves 4 on the left and 10 on the right.
Vector4f Sprite::GetPadding(bool) const
{
    const Vector2f& o = m_RD.textureRectOffset;
    const Rectf& r = m_RD.textureRect;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

// In units around the pivot. A flip mirrors the box about zero after the offset was added, so the
// offset is mirrored too: a range of -0.2 to 0.44 becomes -0.44 to 0.2.
AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float ppu = m_PixelsToUnits;
    const float hw = m_Rect.width / ppu * 0.5f;
    const float hh = m_Rect.height / ppu * 0.5f;
    const float ox = m_Offset.x / ppu;
    const float oy = m_Offset.y / ppu;
    float xMin = -hw - ox + offset.x, xMax = hw - ox + offset.x;
    float yMin = -hh - oy + offset.y, yMax = hh - oy + offset.y;
    if (flipX)
    {
        const float oldMin = xMin;
        xMin = -xMax;
        xMax = -oldMin;
    }
    if (flipY)
    {
        const float oldMin = yMin;
        yMin = -yMax;
        yMax = -oldMin;
    }
    // Centre and half sizes; the 0.1 in z keeps the box of a flat sprite from having no depth.
    return AABB(Vector3f((xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f, 0.0f),
                Vector3f((xMax - xMin) * 0.5f, (yMax - yMin) * 0.5f, 0.1f));
}

// All checks come before the first write, so a refused call keeps the old mesh. Vertices are in
// pixels inside the sprite's rectangle, edges included.
bool Sprite::OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    const int id = GetInstanceID();
    if (vertexCount >= 65536)
    {
        ErrorStringObject(
            Format("Vertex array is too large. A sprite mesh may not have more than %d vertices.", 65535).c_str(), id);
        return false;
    }
    if (indexCount % 3 != 0)
    {
        ErrorStringObject("Invalid triangle index count. The number of supplied triangle indices must be a multiple "
                          "of 3.",
                          id);
        return false;
    }
    for (size_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
        {
            ErrorStringObject(Format("Invalid triangle index array. Some indices are referencing out of bounds "
                                     "vertices. IndexCount: %d, VertexCount: %d.",
                                     static_cast<int>(indexCount), static_cast<int>(vertexCount))
                                  .c_str(),
                              id);
            return false;
        }
    }
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector2f& v = vertices[i];
        // Written as a negated range test so a NaN coordinate is refused too.
        if (!(v.x >= 0.0f && v.x <= m_Rect.width && v.y >= 0.0f && v.y <= m_Rect.height))
        {
            ErrorStringObject(Format("Invalid vertex array. Some vertices are outside of the Sprite rectangle: (%f, "
                                     "%f).",
                                     static_cast<double>(m_Rect.width), static_cast<double>(m_Rect.height))
                                  .c_str(),
                              id);
            return false;
        }
    }
    // The vertices go first and the indices follow at once, as the indices were checked against
    // this new vertex count.
    m_RD.SetVertices(vertices, vertexCount, *this);
    m_RD.SetIndices(indices, indexCount);
    return true;
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                             std::vector<dynamic_array<Vector2f>>& outline, int extrude)
{
    // A polygon sprite's outline comes from its mesh, whose positions are already in units, so
    // this branch skips the scaling below. It also ignores detail, alphaTolerance, holeDetection
    // and extrude.
    if (m_IsPolygon)
    {
        outline.resize(1);
        // Held while reading: a renderer may replace nothing under us, but the block must live.
        SharedSpriteRenderData* data = m_RD.AcquireSharedData();
        GenerateOutlineFromMeshData(data->indices, data->vertices, outline[0]);
        data->Release();
        return;
    }
    // A negative extrude selects the sprite's own value; 0 is taken as given.
    const uint32_t extrusion = extrude < 0 ? m_Extrude : static_cast<uint32_t>(extrude);
    GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                          extrusion, 1, true, &outline);
    // The generated paths are in pixels: at 100 pixels per unit, 50 becomes 0.5.
    const float scale = 1.0f / m_PixelsToUnits;
    for (dynamic_array<Vector2f>& path : outline)
        for (Vector2f& point : path)
            point *= scale;
}

// Position, colour and the first texture coordinate are present whatever the shader reads; normal
// and tangent are added only when sourceMask asks for them, and its other bits are dropped. An
// empty mask gives 1 + 4 + 8 = 13, one with the normal bit 15.
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels)
{
    constexpr uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kColor = 1u << 2, kTexCoord0 = 1u << 3,
                       kTangent = 1u << 7;
    return kPosition | kColor | kTexCoord0 | (channels.sourceMask & (kNormal | kTangent));
}

void RegisterClass_Sprite()
{
    RegisterInitializeClassCallback(Sprite::kClassID, &Sprite::RegisterClass, nullptr, nullptr, nullptr);
}
