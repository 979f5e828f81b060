// The mesh of one detail patch in one render mode: every sample places a dithered, density-scaled
// number of prototype instances, jittered in its cell by a generator seeded per sample, set on
// the heightmap and sized and coloured by noise. The same inputs give the same bytes every time.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Each value from 1 to 64 occurs once, and neighbouring entries lie far apart (1, 49, 13, 61), so
// a fractional density thins the samples evenly instead of in clumps. The table repeats every 8
// samples in both directions.
const float DetailDatabase::kDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

namespace DetailMeshGenerationLocal
{
// The instances of a stored count: below 1 for density 0, exactly the count at density 1.
inline int DitheredCount(float count, float density, int x, int y)
{
    // The threshold becomes an offset between 0.5/64 and 63.5/64, added before truncation. A count
    // of 3 at density 0.5 gives 1.5: threshold 1 adds about 0.008 and yields 1, threshold 49 adds
    // about 0.758 and yields 2. Half of the thresholds round up, so the mean stays 1.5. As the
    // offset stays below 1, whole products are not raised.
    return int(count * density + (DetailDatabase::kDitherTable[(x & 7) * 8 + (y & 7)] - 0.5f) * 0.015625f);
}

// The low 23 bits of a draw over 2^23: [0, 1), not the generator's own float scale.
inline float UnitDraw(Rand& random)
{
    // 23 bits fit a float exactly, so the largest draw is 1 - 2^-23 and does not round up to 1.
    // Any change to the mask or scale moves the instances.
    return float(random.Get() & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

// Each local layer k whose prototype draws in this mode and has geometry, in local-list order:
// fn(k, prototype, the layer's S^2 counts).
template<class Fn>
void ForEachDrawnLayer(const dynamic_array<DetailPrototype>& prototypes, const DetailPatch& patch, int renderMode,
                       size_t area, Fn fn)
{
    // Both the counting pass and the writing pass go through this filter, so they see the same
    // layers in the same order. A condition added to one pass alone would make the buffer sizes
    // disagree with what is written.
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const size_t index = patch.layerIndices[k];
        // Layer k needs (k + 1) * area counts: with S = 8, layer 1 is skipped unless the array
        // holds at least 128 entries.
        if (index >= prototypes.size() || patch.numberOfObjects.size() < (k + 1) * area)
            continue;
        const DetailPrototype& p = prototypes[index];
        // Callers divide by the vertex count of the prototype they receive, so one with no
        // vertices must not get past here.
        if (p.renderMode != renderMode || p.vertices.empty() || p.triangles.empty())
            continue;
        fn(k, p, patch.numberOfObjects.data() + k * area);
    }
}

const char kVertexCapWarning[] = "The combined number of detail object vertices in one single patch is exceeding the "
                                 "limit (65k). Try decreasing detail density or detail resolution per patch.";
} // namespace DetailMeshGenerationLocal

void CopyColor(const ColorRGBA32* prototypeColors, ColorRGBA32* out, ColorRGBA32 instance, size_t first, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ColorRGBA32& p = prototypeColors[i];
        ColorRGBA32& o = out[first + i];
        // The + 1 lets full white act as a factor of one: 255 * (200 + 1) >> 8 is 200, while 255 *
        // 200 >> 8 would be 199. The product is at most 255 * 256, so the shifted result fits a
        // byte.
        o.r = uint8_t((unsigned(p.r) * (unsigned(instance.r) + 1u)) >> 8);
        o.g = uint8_t((unsigned(p.g) * (unsigned(instance.g) + 1u)) >> 8);
        o.b = uint8_t((unsigned(p.b) * (unsigned(instance.b) + 1u)) >> 8);
        o.a = uint8_t((unsigned(p.a) * (unsigned(instance.a) + 1u)) >> 8);
    }
}

// Sums the dithered counts of each drawn layer and caps the running total at kMaxPatchVertices.
// Layers early in the patch's list use up the budget first, and later ones get what remains.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density,
                                                   int& vertexCount, int& indexCount) const
{
    const int S = m_PatchSamples;
    const size_t area = size_t(S) * size_t(S);
    unsigned vertices = 0, indices = 0;
    DetailMeshGenerationLocal::ForEachDrawnLayer(
        m_DetailPrototypes, patch, renderMode, area,
        [&](size_t, const DetailPrototype& p, const uint8_t* counts)
        {
            const unsigned nv = unsigned(p.vertices.size()), ni = unsigned(p.triangles.size());
            unsigned sum = 0;
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x)
                    sum += unsigned(std::max(DetailMeshGenerationLocal::DitheredCount(
                                                 counts[size_t(y) * size_t(S) + size_t(x)], density, x, y),
                                             0));
            // The total never passes the cap, so the unsigned subtraction cannot wrap. With nv = 8
            // and nothing counted yet the limit is 8125 instances; a sum of 9000 is cut to that,
            // fills all 65000 vertices and leaves a limit of 0 for the layers after it.
            const unsigned limit = (unsigned(kMaxPatchVertices) - vertices) / nv;
            if (sum > limit)
                WarningString(DetailMeshGenerationLocal::kVertexCapWarning);
            const unsigned used = std::min(sum, limit);
            indices += used * ni;
            vertices += used * nv;
        });
    vertexCount = int(vertices);
    indexCount = int(indices);
}

Mesh* DetailDatabase::BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density)
{
    if (patchX < 0 || patchY < 0 || patchX >= m_PatchCount || patchY >= m_PatchCount)
        return nullptr;
    // The counts are upper bounds only for densities in 0..1 (NaN counts as 0).
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(m_Patches[size_t(patchX) + size_t(patchY) * size_t(m_PatchCount)], renderMode,
                                  density, vertexCount, indexCount);
    // Tested before the Mesh object exists, so this null return leaves nothing to destroy.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(61);
    GenerateMesh(*mesh, patchX, patchY, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// Writes the instances into temporary arrays sized by vertexCount and indexCount, then hands them
// to the mesh. The patch coordinates index m_Patches directly and must lie in 0..N-1, and density
// must lie in 0..1; BuildMesh establishes both before calling.
void DetailDatabase::GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch& patch = m_Patches[size_t(patchX) + size_t(patchY) * size_t(m_PatchCount)];
    const Heightmap& heightmap = m_TerrainData.GetHeightmap();
    // The instances of one patch share few grid corners.
    Heightmap::NormalCache groundNormals(heightmap);
    const int N = m_PatchCount, S = m_PatchSamples;
    const size_t area = size_t(S) * size_t(S);
    // Side of one sample's cell in normalised terrain coordinates, where the whole map spans 0..1.
    // With N = 16 and S = 8 it is 1/128.
    const float cell = 1.0f / float(N * S);
    const bool billboard = renderMode == kDetailBillboard;

    // Only the first V vertices and I indices reach the mesh, and every one of them is written
    // first: the buffers are not zeroed.
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    positions.resize_for_overwrite(size_t(vertexCount));
    normals.resize_for_overwrite(size_t(vertexCount));
    colors.resize_for_overwrite(size_t(vertexCount));
    uv0.resize_for_overwrite(size_t(vertexCount));
    uv1.resize_for_overwrite(size_t(vertexCount));
    tangents.resize_for_overwrite(billboard ? size_t(vertexCount) : 0);
    indices.resize_for_overwrite(size_t(indexCount));

    // Running write positions shared by all layers; after the loop they are the final vertex and
    // index counts.
    unsigned V = 0, I = 0;
    float maxHalfWidth = 0.0f, maxHeight = 0.0f;
    DetailMeshGenerationLocal::ForEachDrawnLayer(
        m_DetailPrototypes, patch, renderMode, area,
        [&](size_t k, const DetailPrototype& p, const uint8_t* counts)
        {
            const unsigned nv = unsigned(p.vertices.size()), ni = unsigned(p.triangles.size());
            // A prototype set to lit meshes without a normal per vertex (the grass quad) faces up.
            const bool ownNormals = p.normals.size() == p.vertices.size();
            for (int y = 0; y < S; ++y)
            {
                for (int x = 0; x < S; ++x)
                {
                    // Counts are stored row by row with y outermost, the same order the counting
                    // pass reads.
                    const unsigned c0 = counts[size_t(y) * size_t(S) + size_t(x)];
                    // A zero count would dither to zero anyway, so this only saves work. Skipping
                    // does not shift other samples, because each one reseeds the generator.
                    if (c0 == 0)
                        continue;
                    // The count is cut to what still fits under the cap before dithering: at V =
                    // 64990 with nv = 4, at most 2 instances remain. As density is at most 1, n
                    // cannot exceed c, so V stays within 65000.
                    const unsigned c = std::min(c0, (unsigned(kMaxPatchVertices) - V) / nv);
                    const int n = DetailMeshGenerationLocal::DitheredCount(float(c), density, x, y);
                    if (n < 1)
                        continue;
                    // With N = 16 and S = 8, patch (2, 3), local layer 1, y = 0, x = 5 gives 35 *
                    // 1013 + 69 = 35524. The seed uses the layer's position k, not its prototype
                    // index, so reordering layerIndices moves the instances. Density is not part
                    // of it: thinning a sample drops its last instances and leaves the earlier
                    // ones in place.
                    m_Random.SetSeed((uint32_t(patchX) * uint32_t(N) + uint32_t(patchY)) * 1013u +
                                     ((uint32_t(k) * uint32_t(S) + uint32_t(y)) * uint32_t(S) + uint32_t(x)));
                    // Four instances at a time: their draws in the order one by one takes them,
                    // then their ground normals together, then the rest of each.
                    bool full = false;
                    for (int first = 0; first < n && !full; first += 4)
                    {
                        const int block = std::min(4, n - first);
                        float blockX[4], blockZ[4], blockAngle[4];
                        for (int b = 0; b < block; ++b)
                        {
                            // Separate declarators are initialised left to right, so u1 is drawn
                            // before u2. As arguments of one call their order would be
                            // unspecified.
                            const float u1 = DetailMeshGenerationLocal::UnitDraw(m_Random),
                                        u2 = DetailMeshGenerationLocal::UnitDraw(m_Random);
                            // Patch origin, plus sample origin, plus jitter within the cell. With
                            // N = 16, S = 8, patchX = 2, x = 5 and u1 = 0.5 this is 0.125 +
                            // 0.0390625 + 0.00390625 = 0.16796875.
                            blockX[b] = (float(patchX) / float(N) + float(x) * cell) + u1 * cell;
                            blockZ[b] = (float(patchY) / float(N) + float(y) * cell) + u2 * cell;
                            // Billboards skip this draw, so they use two draws per instance and
                            // meshes three. An extra draw in either case would move every later
                            // instance of the sample.
                            blockAngle[b] = billboard ? 0.0f
                                                      : DetailMeshGenerationLocal::UnitDraw(m_Random) *
                                                            std::bit_cast<float>(0x40C90FDAu);
                        }
                        Vector3f blockNormals[4];
                        // Lit meshes never read blockNormals: they use their own normals or
                        // straight up, so the lookup is left out for them.
                        if (billboard || renderMode == kDetailMeshGrass)
                            groundNormals.GetInterpolatedNormals(blockX, blockZ, block, blockNormals);
                        for (int b = 0; b < block; ++b)
                        {
                            // The counts bound what fits; the check keeps a caller's smaller buffers safe.
                            if (V + nv > unsigned(vertexCount) || I + ni > unsigned(indexCount))
                            {
                                // Ends this sample only. Later samples and layers are still tried,
                                // and a prototype with fewer vertices may still fit.
                                full = true;
                                break;
                            }
                            const float nx = blockX[b], nz = blockZ[b];
                            const Vector3f position(nx * terrainSize.x, heightmap.GetInterpolatedHeight(nx, nz),
                                                    nz * terrainSize.z);
                            // One noise value drives both colour and size: t = 1 gives
                            // healthyColor at maximum size, t = 0 gives dryColor at minimum size.
                            // It is sampled at the scaled terrain position, so it does not depend
                            // on the random draws except through that position.
                            const float t = NoiseInUnitRange(position.x * p.noiseSpread, position.z * p.noiseSpread);
                            const ColorRGBAf tint = p.healthyColor * t + p.dryColor * (1.0f - t);
                            // Colours and uvs are read once per vertex, so the prepared p.colors
                            // and p.uvs must be as long as p.vertices.
                            CopyColor(p.colors.data(), colors.data(), ColorRGBA32(tint), V, nv);
                            for (unsigned v = 0; v < nv; ++v)
                            {
                                // All vertices of an instance share the normalised position of its
                                // base, not their own.
                                uv1[V + v] = Vector2f(nx, nz);
                                uv0[V + v] = p.uvs[v];
                            }
                            if (billboard)
                            {
                                // Half the interpolated width, as the corners run from -hw to hw:
                                // widths 1 to 2 at t = 0.5 give 0.75. The height is not halved
                                // because the quad rises from its base.
                                const float hw = 0.5f * p.minWidth + 0.5f * (p.maxWidth - p.minWidth) * t;
                                const float hh = p.minHeight + (p.maxHeight - p.minHeight) * t;
                                maxHalfWidth = std::max(maxHalfWidth, hw);
                                maxHeight = std::max(maxHeight, hh);
                                const Vector3f normal = blockNormals[b];
                                // The quad's corners; beyond four vertices the corners repeat.
                                const Vector4f corners[4] = {Vector4f(-hw, 0, 0, 0), Vector4f(-hw, hh, 0, 0),
                                                             Vector4f(hw, hh, 0, 0), Vector4f(hw, 0, 0, 0)};
                                for (unsigned v = 0; v < nv; ++v)
                                {
                                    positions[V + v] = position;
                                    normals[V + v] = normal;
                                    // The tangent carries the corner's offset, x sideways and y
                                    // upwards, since the position is the same for all corners. The
                                    // order is bottom left, top left, top right, bottom right, and
                                    // the prototype's uvs and triangles must follow it.
                                    tangents[V + v] = corners[v % 4];
                                }
                            }
                            else
                            {
                                const float width = p.minWidth * (1.0f - t) + p.maxWidth * t;
                                const float height = p.minHeight * (1.0f - t) + p.maxHeight * t;
                                const float angle = blockAngle[b];
                                const Quaternionf rotation(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f));
                                Matrix4x4f m;
                                // Width scales both x and z, so the footprint keeps its
                                // proportions whatever the turn about the vertical axis.
                                m.SetTRS(position, rotation, Vector3f(width, height, width));
                                // Waving meshes take the ground's normal, lit meshes their own turned.
                                const bool ground = renderMode == kDetailMeshGrass || !ownNormals;
                                const Vector3f groundNormal =
                                    renderMode == kDetailMeshGrass ? blockNormals[b] : Vector3f(0.0f, 1.0f, 0.0f);
                                for (unsigned v = 0; v < nv; ++v)
                                {
                                    positions[V + v] = m.MultiplyPoint3(p.vertices[v]);
                                    normals[V + v] = ground ? groundNormal : RotateVectorByQuat(rotation, p.normals[v]);
                                }
                            }
                            // Prototype indices start at 0 and are shifted to this instance's
                            // first vertex: index 3 at V = 8 becomes 11. The 65000 cap keeps the
                            // sum within 16 bits.
                            for (unsigned j = 0; j < ni; ++j)
                                indices[I + j] = uint16_t(p.triangles[j] + V);
                            // Advanced only after all of the instance's streams and indices are
                            // written, since each of those writes is relative to the old values.
                            V += nv;
                            I += ni;
                        }
                    }
                }
            }
        });

    mesh.Clear(false);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                              (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                              (1u << kShaderChannelTexCoord1) | (billboard ? (1u << kShaderChannelTangent) : 0u);
    // The layout without vertices, then every stream in one pass that also folds the box; the
    // setters one by one would zero the block, copy it channel by channel and fold it thrice.
    mesh.ResizeVertices(0, channels);
    // With no instance placed, the mesh keeps its channel layout but has no vertices, and the
    // bounds steps below are skipped.
    if (V == 0)
        return;
    // The tangent entry must stay last: meshes other than billboards pass a count of 5, which
    // leaves out the array that was sized to zero for them.
    const Mesh::StreamSource sources[] = {
        {kShaderChannelVertex, kChannelFormatFloat, 3, positions.data()},
        {kShaderChannelNormal, kChannelFormatFloat, 3, normals.data()},
        {kShaderChannelColor, kChannelFormatColor, 4, colors.data()},
        {kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv0.data()},
        {kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1.data()},
        {kShaderChannelTangent, kChannelFormatFloat, 4, tangents.data()},
    };
    Mesh::PositionBox folded;
    if (mesh.SetVertexStreams(V, sources, billboard ? 6 : 5, folded))
    {
        // Bounds are not recalculated here because the box folded during the vertex copy is set
        // right after.
        mesh.SetIndicesComplex(indices.data(), I, 0, kPrimitiveTriangles,
                               Mesh::kRebuildCollisionTriangles | Mesh::k16BitIndices | Mesh::kDontRecalculateBounds);
        // The sub-mesh box is folded over its own vertex range.
        mesh.SetFoldedBounds(folded, nullptr);
    }
    else
    {
        // Taken when the one-pass copy reports false. The vertex count is set first, then each
        // channel is filled by its own setter, and the bounds are computed from the positions.
        mesh.ResizeVertices(V, channels);
        mesh.SetVertices(positions.data(), V);
        mesh.SetNormals(normals.data(), V);
        mesh.SetColors(colors.data(), V);
        mesh.SetUv(0, uv0.data(), V);
        mesh.SetUv(1, uv1.data(), V);
        if (billboard)
            mesh.SetTangents(tangents.data(), V);
        mesh.SetIndices(indices.data(), I, 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    }
    if (billboard)
    {
        // Every billboard vertex sits at its base point; the shader spreads the quads.
        const float r = std::max(maxHalfWidth, maxHeight);
        const AABB& box = mesh.GetLocalAABB();
        // Raising the centre and the vertical extent by the same half height keeps the bottom in
        // place and lifts the top by maxHeight. With maxHeight = 2 and maxHalfWidth = 0.75 the
        // centre rises by 1, the vertical extent grows by 1 and the sides by 2. This must follow
        // the bounds set above, which cover the base points only.
        mesh.SetBounds(AABB(box.GetCenter() + Vector3f(0.0f, maxHeight * 0.5f, 0.0f),
                            box.GetExtent() + Vector3f(r, maxHeight * 0.5f, r)));
    }
}
