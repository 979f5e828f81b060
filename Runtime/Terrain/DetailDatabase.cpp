/*
 * Stores a terrain's detail map and builds what its details are drawn from. The map is a square
 * grid of patches, and each patch holds one block of byte counts for each prototype layer it uses.
 * Edits and queries turn a sample rectangle into a patch range and walk the part of it inside each
 * patch. Prototypes become vertex arrays, and their textures are packed into one atlas to which
 * their uvs are then moved. After a load the atlas may be packed on the loading thread, and
 * RefreshPrototypes finishes it on the main thread, where an instance ID of 0 marks an atlas not
 * yet taken over.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TexturePacking.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/GeneratedTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <set>
#include <vector>

// The dirty flag is not stored; it only has meaning between an edit and the notification that
// follows.
template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    TRANSFER(bounds);
    TRANSFER(layerIndices);
    // Both arrays hold single bytes, so each can end off a boundary; the alignment is part of the
    // stored layout and has to stay in the same place for reading and writing.
    transfer.Align();
    TRANSFER(numberOfObjects);
    transfer.Align();
}

// Only the authored settings are stored. The vertices, colours, normals, uvs and triangles are
// left out, so they must be rebuilt by RefreshPrototypes after each load.
template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
    TRANSFER(maxWidth);
    TRANSFER(minHeight);
    TRANSFER(maxHeight);
    TRANSFER(noiseSpread);
    TRANSFER(bendFactor);
    TRANSFER(healthyColor);
    TRANSFER(dryColor);
    TRANSFER(lightmapFactor);
    TRANSFER(renderMode);
    TRANSFER(usePrototypeMesh);
    // Version 1 had no mesh flag: a prototype with an object was a mesh detail. The reference is
    // judged by its ID, since a read may run on the loading thread, where nothing is looked up.
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            usePrototypeMesh = prototype.IsNull() ? 0 : 1;
    }
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Patches);
    TRANSFER(m_DetailPrototypes);
    TRANSFER(m_PatchCount);
    TRANSFER(m_PatchSamples);
    TRANSFER(m_RandomRotations);
    // The stored name is written out by hand here, so it is independent of the member's name;
    // changing the string would change the data format.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    TRANSFER(m_WavingGrassStrength);
    TRANSFER(m_WavingGrassAmount);
    TRANSFER(m_WavingGrassSpeed);
    // The tree fields are written straight into this record, between the grass settings and the
    // atlas textures, so their position is part of the format too.
    m_TreeDatabase.TransferFields(transfer);
    TRANSFER(m_PreloadTextureAtlasData);
    // Data of version 1 or older was stored before tree prototypes applied the prefab's scale.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_TreeDatabase.SetIgnorePrefabScale(true);
}

INSTANTIATE_TEMPLATE_TRANSFER(DetailDatabase)

// ---- The detail map ----

namespace
{
constexpr int kMaxPatchCount = 10000;
// Beyond this the patch array alone would take gigabytes.
constexpr int64_t kMaxPatchesPerSide = 4096;
constexpr int kMinPatchSamples = 8;
constexpr int kMaxPatchSamples = 1000;
constexpr int kAtlasHideFlags = 61;
constexpr int kMaxAtlasSize = 2048;
} // namespace

// Replaces the whole map with an empty one. For example, 1024 with 16 per patch gives 64 x 64
// patches of 16 x 16 samples; 1000 with 16 gives 62 per side, as the division drops the remainder.
// A per-patch value of zero or less gives a map with no patches. Existing counts are never
// resampled.
void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    int count = 0;
    int samples = kMinPatchSamples;
    if (resolutionPerPatch > 0)
    {
        count = std::clamp(resolution / resolutionPerPatch, 0, kMaxPatchCount);
        samples = std::clamp(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    }
    // Checked before any member changes, so a refused size leaves the old map whole. The clamp
    // above has already limited the number in the message to 10000.
    if (count > kMaxPatchesPerSide)
    {
        ErrorStringObject(Format("Detail resolution %d with %d per patch for '%s' would need %d x %d patches; at most "
                                 "%d per side are allowed. The detail map is unchanged.",
                                 resolution, resolutionPerPatch, m_TerrainData.GetName(), count, count,
                                 int(kMaxPatchesPerSide))
                              .c_str(),
                          m_TerrainData.GetInstanceID());
        return;
    }
    m_PatchCount = count;
    m_PatchSamples = samples;
    // Cleared before resizing so that no old patch keeps its layers at a new grid position.
    m_Patches.clear();
    m_Patches.resize_initialized(size_t(count) * size_t(count));
    // Rises on each accepted call, even one that keeps the same size, because the patches were
    // replaced either way.
    ++m_MapGeneration;
}

// Gives the patches touched by a rectangle, both ends inclusive and clamped to the map. The end is
// the sample after the last one, so the range can include a patch with no sample in the rectangle:
// with 16 samples, x 10 and width 6 give patches 0 to 1, and ForEachSample then skips patch 1.
// Callers check first that there is at least one patch, since the clamp needs its upper bound to
// be no lower than 0.
DetailDatabase::PatchRange DetailDatabase::PatchesOf(int xBase, int yBase, int totalWidth, int totalHeight) const
{
    // The sums are made in 64 bits, so a large base plus a large width cannot overflow an int.
    const int64_t s = m_PatchSamples, last = m_PatchCount - 1;
    auto patchOf = [&](int64_t sample) { return int(std::clamp<int64_t>(sample / s, 0, last)); };
    return PatchRange{patchOf(xBase), patchOf(int64_t(xBase) + totalWidth), patchOf(yBase),
                      patchOf(int64_t(yBase) + totalHeight)};
}

bool DetailDatabase::CheckBuffer(int totalWidth, int totalHeight, size_t count, const char* call) const
{
    // The signs are tested first because a negative size would turn into a huge unsigned one. The
    // product is 64-bit: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (totalWidth < 0 || totalHeight < 0 || uint64_t(totalWidth) * uint64_t(totalHeight) > count)
    {
        ErrorStringObject(Format("%s on '%s': a %d x %d block does not fit the %zu values given.", call,
                                 m_TerrainData.GetName(), totalWidth, totalHeight, count)
                              .c_str(),
                          m_TerrainData.GetInstanceID());
        return false;
    }
    return true;
}

// Walks the in-map samples of the rectangle patch by patch and row by row: fn(patch, walk), where
// walk(row) calls row(sy, x0, x1, bufferIndex) for in-patch row sy, samples x0..x1 - 1 of it, and
// the caller's buffer index of sample x0.
template<class Patches, class Fn>
static void ForEachSample(Patches& patches, int count, int samples, int xBase, int yBase, int totalWidth,
                          int totalHeight, int px0, int px1, int py0, int py1, Fn fn)
{
    // Patch origins are computed in 64 bits too, as px * s and py * s are compared with unclamped
    // caller coordinates.
    const int64_t s = samples;
    for (int py = py0; py <= py1; ++py)
    {
        // The rectangle's rows in this patch's own coordinates, cut to 0..s.
        const int64_t y0 = std::max<int64_t>(int64_t(yBase) - py * s, 0);
        const int64_t y1 = std::min<int64_t>(int64_t(yBase) + totalHeight - py * s, s);
        if (y0 >= y1)
            continue;
        for (int px = px0; px <= px1; ++px)
        {
            // With 16 samples, x 10 and width 10, patch 0 gets samples 10 to 15 and patch 1 gets
            // samples 0 to 3.
            const int64_t x0 = std::max<int64_t>(int64_t(xBase) - px * s, 0);
            const int64_t x1 = std::min<int64_t>(int64_t(xBase) + totalWidth - px * s, s);
            if (x0 >= x1)
                continue;
            fn(patches[size_t(px) + size_t(py) * size_t(count)],
               [&](auto row)
               {
                   for (int64_t sy = y0; sy < y1; ++sy)
                   {
                       // Back to map coordinates, since the caller's buffer is laid out by the
                       // full rectangle, including any part outside the map. In the example of x
                       // 10, patch 1 starts at map sample 16, which is column 6 of the buffer.
                       // With a base of -3, the first sample in the map is column 3.
                       const int64_t x = px * s + x0, y = py * s + sy;
                       row(int(sy), int(x0), int(x1), size_t((y - yBase) * totalWidth + (x - xBase)));
                   }
               });
        }
    }
}

// Lists, in ascending order, the prototypes found in the touched patches and returns how many
// there are. It looks at whole patches, not single samples, so a layer counts even if its objects
// lie elsewhere in the patch. With a null output it only counts, which lets a caller size its
// buffer first.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    const PatchRange r = PatchesOf(xBase, yBase, totalWidth, totalHeight);
    // Layer indices are bytes, so 256 flags cover every value a patch can hold.
    std::vector<bool> used(256, false);
    for (int py = r.firstY; py <= r.lastY; ++py)
        for (int px = r.firstX; px <= r.lastX; ++px)
            for (uint8_t index : m_Patches[size_t(px) + size_t(py) * size_t(m_PatchCount)].layerIndices)
                used[index] = true;
    // Only existing prototypes are listed, so an output sized to the prototype count cannot
    // overrun while a shrunk list still awaits ValidateDetails.
    const int prototypeCount = std::min(int(m_DetailPrototypes.size()), 256);
    int found = 0;
    for (int i = 0; i < prototypeCount; ++i)
    {
        if (!used[size_t(i)])
            continue;
        if (out != nullptr)
            out[found] = i;
        ++found;
    }
    return found;
}

// Copies one layer's counts into the caller's ints. Samples outside the map, or in a patch that
// does not hold the layer, are not written, so the output should be filled with zeros beforehand.
// A layer number no patch has writes nothing and still returns true.
bool DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, int* out,
                              size_t outCount) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return false;
    }
    if (!CheckBuffer(totalWidth, totalHeight, outCount, "GetDetailLayer"))
        return false;
    const PatchRange r = PatchesOf(xBase, yBase, totalWidth, totalHeight);
    const size_t area = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    const int samples = m_PatchSamples;
    ForEachSample(m_Patches, m_PatchCount, samples, xBase, yBase, totalWidth, totalHeight, r.firstX, r.lastX, r.firstY,
                  r.lastY,
                  [&](const DetailPatch& patch, auto walk)
                  {
                      for (size_t k = 0; k < patch.layerIndices.size(); ++k)
                      {
                          if (patch.layerIndices[k] != layer)
                              continue;
                          // Each layer owns a block of area counts in the order of layerIndices,
                          // stored row by row. With 16 samples, slot 2, row 3, column 5 is at 2 *
                          // 256 + 3 * 16 + 5 = 565.
                          const uint8_t* counts = patch.numberOfObjects.data() + k * area;
                          walk(
                              [&](int sy, int x0, int x1, size_t at)
                              {
                                  const uint8_t* row = counts + size_t(sy) * size_t(samples);
                                  for (int sx = x0; sx < x1; ++sx)
                                      out[at + size_t(sx - x0)] = row[sx];
                              });
                      }
                  });
    return true;
}

// Returns the patch's slot for the prototype, adding a zeroed block if it has none. The index and
// its block are added together, keeping numberOfObjects at exactly layerIndices.size() * samples *
// samples.
int DetailDatabase::AddLayerIndex(int prototype, DetailPatch& patch, int samples)
{
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        if (patch.layerIndices[k] == prototype)
            return int(k);
    patch.layerIndices.push_back(uint8_t(prototype));
    patch.numberOfObjects.resize_initialized(patch.numberOfObjects.size() + size_t(samples) * size_t(samples), 0);
    return int(patch.layerIndices.size()) - 1;
}

// Takes out a slot and its block together. Later layers move down by one, so slot numbers and
// count pointers obtained earlier no longer hold.
void DetailDatabase::RemoveLocalLayerIndex(int local, DetailPatch& patch, int samples)
{
    const size_t area = size_t(samples) * size_t(samples);
    patch.numberOfObjects.erase(patch.numberOfObjects.begin() + size_t(local) * area,
                                patch.numberOfObjects.begin() + (size_t(local) + 1) * area);
    patch.layerIndices.erase(patch.layerIndices.begin() + local);
}

// Writes one layer's counts into each touched patch, then drops the layer from patches where
// nothing of it is left. The arguments are all checked before the first write, so a refused call
// leaves the map unchanged.
bool DetailDatabase::SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, const int* in,
                              size_t inCount)
{
    if (layer < 0 || layer >= int(m_DetailPrototypes.size()))
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return false;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return false;
    }
    if (!CheckBuffer(totalWidth, totalHeight, inCount, "SetDetailLayer"))
        return false;
    const PatchRange r = PatchesOf(xBase, yBase, totalWidth, totalHeight);
    const int samples = m_PatchSamples;
    const size_t area = size_t(samples) * size_t(samples);
    ForEachSample(m_Patches, m_PatchCount, samples, xBase, yBase, totalWidth, totalHeight, r.firstX, r.lastX, r.firstY,
                  r.lastY,
                  [&](DetailPatch& patch, auto walk)
                  {
                      const int local = AddLayerIndex(layer, patch, samples);
                      // Taken only after AddLayerIndex, which may grow the array and move its
                      // storage.
                      uint8_t* counts = patch.numberOfObjects.data() + size_t(local) * area;
                      walk(
                          [&](int sy, int x0, int x1, size_t at)
                          {
                              // One row at a time with the change test folded in. The byte row
                              // cannot overlap the caller's ints; saying so lets the loop vectorise.
                              uint8_t* __restrict row = counts + size_t(sy) * size_t(samples) + x0;
                              const int* __restrict values = in + at;
                              const int n = x1 - x0;
                              unsigned changed = 0;
                              for (int i = 0; i < n; ++i)
                              {
                                  // Counts are stored as bytes: 300 becomes 255 and -5 becomes 0.
                                  const uint8_t value = uint8_t(std::min(std::max(values[i], 0), 255));
                                  // The XOR is nonzero only where the old and new bytes differ, so
                                  // rewriting the same values does not mark the patch dirty.
                                  changed |= unsigned(row[i] ^ value);
                                  row[i] = value;
                              }
                              if (changed != 0)
                                  patch.dirty = true;
                          });
                      // The whole block is summed, not just the written part, since samples
                      // outside the rectangle may still hold objects. Removing an all-zero block
                      // also undoes a slot added above for nothing but zeros, which lets
                      // IsPatchEmpty judge by the array's size alone.
                      uint64_t sum = 0;
                      for (size_t i = 0; i < area; ++i)
                          sum += counts[i];
                      if (sum == 0)
                          RemoveLocalLayerIndex(local, patch, samples);
                  });
    // The flags are cleared only after the notification, so IsPatchDirty still tells the changed
    // patches while it goes out.
    m_TerrainData.NotifyUsers(TerrainData::kChangedRemoveDirtyDetails);
    ResetDirtyDetails();
    return true;
}

bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    // Positions outside the map count as empty, so callers may probe neighbours without a bounds
    // check.
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return true;
    return m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)].numberOfObjects.empty();
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    // Outside the map nothing can have changed, so the answer is false.
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return false;
    return m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)].dirty;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// ---- Prototypes ----

void DetailDatabase::SetDetailPrototypes(const dynamic_array<DetailPrototype>& prototypes)
{
    // A caller may pass this very list after editing it in place. Assigning it from its own range
    // would read elements while they are replaced, so only the copy is skipped; the rebuild and
    // the notification still follow.
    if (&prototypes != &m_DetailPrototypes)
        m_DetailPrototypes.assign(prototypes.begin(), prototypes.end());
    // The prepared geometry and the atlas are rebuilt before the next draw.
    m_PrototypesDirty = true;
    m_TerrainData.NotifyUsers(TerrainData::kChangedFlushEverything);
}

void DetailDatabase::CleanupPrototype(DetailPrototype& prototype)
{
    // The normals stay: the grass quad never sets them, so a prototype that turns from mesh to
    // grass keeps what it had, as the renderer's lit grass expects.
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// Fills the prototype's arrays from its mesh, or with a quad for grass, and hands back the texture
// to pack. Every check on a mesh comes before the first array is written, so a failure leaves no
// half-built geometry: fail clears the arrays and gives the reason. The uvs are left in the source
// texture's range until RelocateProtoUVFromRects moves them.
bool DetailDatabase::RefreshPrototypesStep1(DetailPrototype& prototype, Texture2D*& texture, std::string& reason)
{
    texture = nullptr;
    Orvane::GameObject* go = prototype.prototype;
    auto fail = [&](std::string why)
    {
        reason = std::move(why);
        CleanupPrototype(prototype);
        return false;
    };
    if (go != nullptr && prototype.usePrototypeMesh == 1)
    {
        const std::string name = go->GetName();
        Renderer* renderer = go->QueryComponent<Renderer>();
        if (renderer == nullptr)
            return fail("Missing renderer " + name);
        if (renderer->GetMaterialCount() != 1)
            return fail(name + " must have exactly one material.");
        Orvane::Material* material = renderer->GetMaterial(0);
        if (material == nullptr)
            return fail("Missing material " + name);
        MeshFilter* filter = go->QueryComponent<MeshFilter>();
        if (filter == nullptr)
            return fail("Missing mesh filter " + name);
        Mesh* mesh = filter->GetSharedMesh();
        if (mesh == nullptr)
            return fail("Missing mesh " + name);
        const uint32_t count = mesh->GetVertexCount();
        if (count == 0)
            return fail("No vertices available " + name);
        if (count > kMaxPrototypeVertices)
            return fail(Format("%s has more than %d vertices", name.c_str(), int(kMaxPrototypeVertices)));
        const uint32_t channels = mesh->GetAvailableChannels();
        if ((channels & (1u << kShaderChannelTexCoord0)) == 0)
            return fail("No uvs available " + name);
        // All submeshes are joined into one triangle list, which works because exactly one
        // material was required above.
        std::vector<uint32_t> indices;
        for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub)
            mesh->AppendTriangles(indices, sub);
        if (indices.empty())
            return fail("No triangles available " + name);

        prototype.vertices.resize_uninitialized(count);
        mesh->ExtractVertexArray(prototype.vertices.data());
        prototype.colors.resize_uninitialized(count);
        if ((channels & (1u << kShaderChannelColor)) != 0)
            mesh->ExtractColorArray(prototype.colors.data());
        else
            std::fill(prototype.colors.begin(), prototype.colors.end(), ColorRGBA32(255, 255, 255, 255));
        // A mesh without normals gets ones pointing straight up, so the array always matches the
        // vertex count here.
        prototype.normals.resize_uninitialized(count);
        if ((channels & (1u << kShaderChannelNormal)) != 0)
            mesh->ExtractNormalArray(prototype.normals.data());
        else
            std::fill(prototype.normals.begin(), prototype.normals.end(), Vector3f(0.0f, 1.0f, 0.0f));
        prototype.uvs.resize_uninitialized(count);
        mesh->ExtractUvArray(0, &prototype.uvs.data()->x, 2);
        // Below the vertex cap every index fits 16 bits; the mesh keeps its indices below its
        // vertex count.
        prototype.triangles.resize_uninitialized(indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
            prototype.triangles[i] = uint16_t(std::min<uint32_t>(indices[i], count - 1));

        // A missing main texture, or one that is not a Texture2D, gives null. That is no failure:
        // the geometry is kept and the prototype adds nothing to the atlas.
        texture = dynamic_object_cast<Texture2D>(material->GetTexture(Prismel::FastPropertyName("_MainTex")));
        return true;
    }
    Texture2D* grass = prototype.prototypeTexture;
    if (prototype.usePrototypeMesh == 0 && grass != nullptr)
    {
        // One upright quad, its bottom edge darker and transparent.
        const Vector3f vertices[] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                     Vector3f(0.5f, 0, 0)};
        const ColorRGBA32 colors[] = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                      ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
        const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        // Two triangles sharing the diagonal from vertex 0 at the bottom left to vertex 2 at the
        // top right.
        const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
        prototype.vertices.assign(std::begin(vertices), std::end(vertices));
        prototype.colors.assign(std::begin(colors), std::end(colors));
        prototype.uvs.assign(std::begin(uvs), std::end(uvs));
        prototype.triangles.assign(std::begin(triangles), std::end(triangles));
        texture = grass;
        return true;
    }
    // Reached by a mesh prototype without an object and by a grass prototype without a texture.
    return fail(go != nullptr ? std::string("Missing prototype ") + go->GetName() : std::string("Missing prototype"));
}

// Rebuilds all prototype geometry and the atlas. The order matters: step 1 writes fresh uvs,
// packing finds the rectangles, and only then are the uvs moved. A prototype that fails keeps its
// place in every list with a null texture, so index i means the same prototype throughout.
void DetailDatabase::RefreshPrototypes()
{
    // What each prototype adds to the texture atlas, in prototype order (null: nothing).
    const size_t count = m_DetailPrototypes.size();
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    textures.resize_initialized(count, nullptr);
    std::string reason;
    for (size_t i = 0; i < count; ++i)
        RefreshPrototypesStep1(m_DetailPrototypes[i], textures[i], reason);
    // Saved with the asset, so a later load can pack the atlas on the loading thread.
    m_PreloadTextureAtlasData.resize_initialized(count);
    for (size_t i = 0; i < count; ++i)
        m_PreloadTextureAtlasData[i] = textures[i];

    std::vector<Rectf> rects(count, Rectf(0, 0, 0, 0));
    // Three cases follow: no atlas yet, one packed by the loading thread that still has ID 0, and
    // a registered one that is packed again in place.
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = TerrainTextures::NewGenerated(false);
        if (m_AtlasTexture != nullptr)
        {
            Object::AllocateAndAssignInstanceID(m_AtlasTexture);
            // Remembered apart from the texture so the destructor can tell a registered atlas
            // without reading the object.
            m_AtlasTextureID = m_AtlasTexture->GetInstanceID();
            m_AtlasTexture->SetHideFlags(kAtlasHideFlags);
            m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kInitMipMaps, 1);
            m_AtlasTexture->SetWrapMode(kTexWrapClamp);
            CreateTextureAtlas(textures.data(), rects.data(), count, true);
        }
    }
    else if (m_AtlasTexture->GetInstanceID() == 0)
    {
        // Packed on the loading thread: only the steps that thread may not take are left.
        Object::AllocateAndAssignInstanceID(m_AtlasTexture);
        m_AtlasTextureID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetWrapMode(kTexWrapClamp);
        // Rectangle i belongs to prototype i: a list of another length is packed again.
        if (m_PreloadAtlasRects != nullptr && m_PreloadAtlasRects->size() == count)
        {
            rects = *m_PreloadAtlasRects;
            // The loading thread packed the pixels with upload off, so they are sent to the device
            // here.
            UploadTextureAtlas(m_AtlasTexture, false);
        }
        else
            CreateTextureAtlas(textures.data(), rects.data(), count, true);
    }
    else
        CreateTextureAtlas(textures.data(), rects.data(), count, true);
    // The rectangles serve one refresh only; later ones pack again and get their own.
    m_PreloadAtlasRects.reset();
    RelocateProtoUVFromRects(rects.data(), rects.size());
    m_PrototypesDirty = false;
}

// Packs the textures into m_AtlasTexture, which must exist, and writes one rectangle per entry.
// Upload is false on the loading thread, where RefreshPrototypes does it later.
void DetailDatabase::CreateTextureAtlas(Texture2D* const* textures, Rectf* rects, size_t count, bool upload)
{
    bool anyColorSpace = false;
    // One source with a nonlinear colour space makes the whole atlas sRGB, as a texture has a
    // single setting for all its pixels. Null entries have no say.
    for (size_t i = 0; i < count; ++i)
        anyColorSpace = anyColorSpace || (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != 0);
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(anyColorSpace ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    if (!PackTextureAtlasSimple(m_AtlasTexture, kMaxAtlasSize, int(count), textures, rects, 0, upload, false))
    {
        // Details without their texture still draw in place, uvs at (0, 0).
        ErrorStringObject(Format("The detail textures of '%s' do not fit a %d x %d atlas.", m_TerrainData.GetName(),
                                 kMaxAtlasSize, kMaxAtlasSize)
                              .c_str(),
                          m_TerrainData.GetInstanceID());
        std::fill(rects, rects + count, Rectf(0, 0, 0, 0));
    }
}

// Maps uvs from the source texture's range into its atlas rectangle. With x 0.5 and width 0.25, a
// u of 1 becomes 0.75. It must run once per rebuild: a second pass would turn that 0.75 into
// 0.6875.
void DetailDatabase::RelocateProtoUVFromRects(const Rectf* rects, size_t count)
{
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < count; ++i)
    {
        const Rectf& r = rects[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(r.x + r.width * uv.x, r.y + r.height * uv.y);
    }
}

// ---- Loading ----

void DetailDatabase::AwakeFromLoadThreaded()
{
    // Set even if the atlas gets packed here, because the geometry is not stored and still has to
    // be built.
    m_PrototypesDirty = true;
    GenerateTextureAtlasThreaded();
}

// Tries to pack the atlas early from the saved texture list. Giving up at any point before the
// atlas is made does no harm, since RefreshPrototypes then finds none and packs it on the main
// thread.
void DetailDatabase::GenerateTextureAtlasThreaded()
{
    const size_t count = m_PreloadTextureAtlasData.size();
    // The list must match the prototypes one to one, as rectangle i is later applied to prototype
    // i.
    if (count == 0 || count != m_DetailPrototypes.size() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        textures[i] = TerrainTextures::Resolve(m_PreloadTextureAtlasData[i], true);
        if (textures[i] == nullptr)
            return;
    }
    m_AtlasTexture = TerrainTextures::NewGenerated(true);
    if (m_AtlasTexture == nullptr)
        return;
    // No instance ID is assigned here; the ID stays 0, which is how RefreshPrototypes,
    // GetAtlasTexture and the destructor recognise an atlas the main thread has not taken over.
    m_AtlasTexture->AwakeFromLoadThreaded();
    m_AtlasTexture->SetHideFlags(kAtlasHideFlags);
    m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kInitMipMaps, 1);
    m_PreloadAtlasRects = std::make_unique<std::vector<Rectf>>(count, Rectf(0, 0, 0, 0));
    CreateTextureAtlas(textures.data(), m_PreloadAtlasRects->data(), count, false);
}

void DetailDatabase::MainThreadCleanup()
{
    TerrainTextures::DestroyGenerated(m_AtlasTexture, m_AtlasTextureID);
    m_PreloadAtlasRects.reset();
}

DetailDatabase::~DetailDatabase()
{
    // Normally gone at the main-thread clean-up. A registered atlas is the object table's to
    // delete (a tear-down deletes every object); one the loading thread made and no main-thread
    // step took over is in no table, so only this store can.
    // The remembered ID tells which, without touching an atlas the tear-down may have deleted.
    if (m_AtlasTexture != nullptr && m_AtlasTextureID == 0)
        TerrainTextures::DestroyGenerated(m_AtlasTexture, m_AtlasTextureID);
}

// An atlas still waiting for RefreshPrototypes is reported as null, since it has neither its ID
// nor its upload yet.
Texture2D* DetailDatabase::GetAtlasTexture() const
{
    return m_AtlasTexture != nullptr && m_AtlasTexture->GetInstanceID() != 0 ? m_AtlasTexture : nullptr;
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}

// Drops layers whose prototype no longer exists, such as after the list was shrunk. Patches are
// changed without being marked dirty.
void DetailDatabase::ValidateDetails()
{
    const size_t prototypeCount = m_DetailPrototypes.size();
    const int samples = m_PatchSamples;
    // A set, so an index found in many patches is reported once.
    std::set<int> removed;
    for (DetailPatch& patch : m_Patches)
    {
        for (size_t k = 0; k < patch.layerIndices.size();)
        {
            if (patch.layerIndices[k] < prototypeCount)
            {
                ++k;
                continue;
            }
            removed.insert(patch.layerIndices[k]);
            // The slot number stays, as the next layer has just moved into it. With 2 prototypes
            // and layers 0, 3, 1, slot 1 is removed and then checked again, now holding layer 1.
            RemoveLocalLayerIndex(int(k), patch, samples);
        }
    }
    for (int index : removed)
        ErrorStringObject(Format("Detail removed: invalid detail layer %d", index).c_str(),
                          m_TerrainData.GetInstanceID());
}

// Checks that the loaded sizes agree with the arrays, since the other methods index the patches by
// them without checking. Patch count, grid size and each patch's counts must all match: 64 per
// side needs 4096 patches, and with 16 samples a patch of 3 layers needs 768 counts.
void DetailDatabase::ValidateLoadedMap()
{
    const int count = std::clamp(m_PatchCount, 0, kMaxPatchCount);
    const int samples = std::clamp(m_PatchSamples, kMinPatchSamples, kMaxPatchSamples);
    bool bad = count != m_PatchCount || samples != m_PatchSamples || count > kMaxPatchesPerSide;
    const size_t area = size_t(samples) * size_t(samples);
    if (!bad && m_Patches.size() != size_t(count) * size_t(count))
        bad = true;
    for (size_t i = 0; !bad && i < m_Patches.size(); ++i)
        bad = m_Patches[i].numberOfObjects.size() != m_Patches[i].layerIndices.size() * area;
    if (!bad)
        return;
    // Clamped values alone are repaired quietly only when the stored arrays still fit them.
    const bool arraysFit = m_Patches.size() == size_t(count) * size_t(count) && count <= kMaxPatchesPerSide;
    bool countsFit = arraysFit;
    // Checked again with the clamped sample count. A stored 4 becomes 8: if every patch is without
    // layers, 0 counts still fit and the map is kept, but one layer with 16 counts no longer
    // matches the 64 needed, and the map is reset.
    for (size_t i = 0; countsFit && i < m_Patches.size(); ++i)
        countsFit = m_Patches[i].numberOfObjects.size() == m_Patches[i].layerIndices.size() * area;
    // Applied in both outcomes, so the divisor used by PatchesOf is never below 8.
    m_PatchSamples = samples;
    if (countsFit)
    {
        m_PatchCount = count;
        return;
    }
    ErrorStringObject(Format("The detail map of '%s' does not match its %d x %d patches of %d samples and was reset "
                             "empty.",
                             m_TerrainData.GetName(), m_PatchCount, m_PatchCount, m_PatchSamples)
                          .c_str(),
                      m_TerrainData.GetInstanceID());
    // With no patches, the layer calls report zero resolution and IsPatchEmpty answers true, so
    // nothing indexes the cleared array.
    m_PatchCount = 0;
    m_Patches.clear();
}
