/*
 * Builds the cube and sphere vertices a sky is drawn with and uploads each set to the graphics
 * device the first time its buffer is asked for. The cube comes from constant tables; the sphere
 * starts as an octahedron, is subdivided evenly and then split further near y = 0, and its vertex
 * list is dropped after the upload. Buffers, formats and the sphere's vertex count sit in
 * file-level variables. The buffer getters and the release go through BufferDevice first, which
 * drops pointers made on an earlier device.
 */
#include "Runtime/Camera/SkyboxMeshGenerator.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kSkyboxChannels = 13; // position, colour, first texture coordinate

// Per face: the six positions in order; every face shares the same texture coordinates.
constexpr float kFacePositions[6][6][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
// Entry v goes with position v of a face. The six are corners 0, 1, 2, 0, 2, 3 of one quad, so
// entries 0 and 3 repeat a corner, as do 2 and 4.
constexpr float kFaceUVs[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};

// Eight triangles, four around +y and four around -y, wound to face inward like the cube's. Their
// other corners lie on y = 0, so the horizon runs along triangle edges from the start.
constexpr float kOctaVerts[24][3] = {
    {0, 1, 0},  {0, 0, -1}, {1, 0, 0},  {0, 1, 0},  {1, 0, 0},  {0, 0, 1},  {0, 1, 0},  {0, 0, 1},
    {-1, 0, 0}, {0, 1, 0},  {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0},  {0, 0, -1}, {0, -1, 0},
    {0, 0, 1},  {1, 0, 0},  {0, -1, 0}, {-1, 0, 0}, {0, 0, 1},  {0, -1, 0}, {0, 0, -1}, {-1, 0, 0},
};

struct SixFaceTable
{
    SixFaceSkyboxVertex vertices[36];
    SixFaceTable()
    {
        for (int f = 0; f < 6; ++f)
            for (int v = 0; v < 6; ++v)
            {
                SixFaceSkyboxVertex& out = vertices[f * 6 + v];
                out.position = Vector3f(kFacePositions[f][v][0], kFacePositions[f][v][1], kFacePositions[f][v][2]);
                out.color = kWhite;
                out.uv[0] = kFaceUVs[v][0];
                out.uv[1] = kFaceUVs[v][1];
            }
    }
};
const SixFaceTable kSkyboxVB;

GfxBuffer* g_SkyboxVB = nullptr;
MeshVertexFormat* g_SkyboxVertexFormat = nullptr;
GfxBuffer* g_SkyboxVBUVW = nullptr;
// Set when the sphere is uploaded and left as it is by a release or a device change; a rebuild
// arrives at the same number.
int gCubemapSkyboxVertexCount = 0;
MeshVertexFormat* g_CubemapSkyboxVertexFormat = nullptr;
// The device the buffers were made on: a buffer of a device that went away is forgotten, not
// deleted, so a new device never receives a stale buffer.
GfxDevice* g_BuffersDevice = nullptr;
uint32_t g_BuffersGeneration = 0;

GfxDevice& BufferDevice()
{
    GfxDevice& device = GetGfxDevice();
    // The address alone is not enough, as a new device can be allocated where the old one was, so
    // the generation is compared too.
    if (&device != g_BuffersDevice || GetGfxDeviceGeneration() != g_BuffersGeneration)
    {
        g_SkyboxVB = nullptr;
        g_SkyboxVBUVW = nullptr;
        g_BuffersDevice = &device;
        g_BuffersGeneration = GetGfxDeviceGeneration();
    }
    return device;
}

// Each component divided by the length, as the sphere's vertices have always been made.
Vector3f DivideByLength(const Vector3f& v)
{
    // The vector must not be zero. Octahedron edges join perpendicular axes, so even the first
    // midpoints have length about 0.707.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

CubemapSkyboxVertex MakeVertex(const Vector3f& direction)
{
    CubemapSkyboxVertex v;
    v.position = direction;
    v.color = kWhite;
    v.uvw = direction;
    return v;
}

// Gives the same result whichever end comes first, so two triangles that both split a shared edge
// get identical vertices there and no crack opens.
CubemapSkyboxVertex Midpoint(const CubemapSkyboxVertex& a, const CubemapSkyboxVertex& b)
{
    return MakeVertex(DivideByLength(a.position * 0.5f + b.position * 0.5f));
}

void Subdivide(const std::vector<CubemapSkyboxVertex>& in, std::vector<CubemapSkyboxVertex>& out)
{
    out.clear();
    out.reserve(in.size() * 4);
    // Written as i + 2 < size because size - 2 would wrap round for an empty list.
    for (size_t i = 0; i + 2 < in.size(); i += 3)
    {
        const CubemapSkyboxVertex &a = in[i], &b = in[i + 1], &c = in[i + 2];
        const CubemapSkyboxVertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
        // Corner a, corner b, the middle and corner c, each keeping the winding of a, b, c. There
        // are no indices, so 3 vertices become 12.
        for (const CubemapSkyboxVertex* v : {&a, &ab, &ca, &ab, &b, &bc, &bc, &ca, &ab, &c, &ca, &bc})
            out.push_back(*v);
    }
}
} // namespace

namespace SkyboxGenerator
{
const SixFaceSkyboxVertex* GetSixFaceSkyboxVertices()
{
    return kSkyboxVB.vertices;
}

GfxBuffer* GetSixFaceSkyboxVB()
{
    // Must come before the null test, since this call may clear the pointer.
    GfxDevice& device = BufferDevice();
    if (g_SkyboxVB == nullptr)
    {
        g_SkyboxVB = device.CreateVertexBuffer();
        device.UpdateBuffer(g_SkyboxVB, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(kSkyboxVB.vertices),
                            kSkyboxVB.vertices, 0);
    }
    return g_SkyboxVB;
}

MeshVertexFormat* GetSixFaceSkyboxVertexFormat()
{
    if (g_SkyboxVertexFormat == nullptr)
        g_SkyboxVertexFormat = GetMeshVertexFormatManager().GetDefault(kSkyboxChannels);
    return g_SkyboxVertexFormat;
}

MeshVertexFormat* GetCubemapSkyboxVertexFormat()
{
    if (g_CubemapSkyboxVertexFormat == nullptr)
    {
        VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
        // The sphere is looked up by direction and needs three components: 12 + 4 + 12 bytes give
        // the 28-byte stride, against 24 for the cube.
        layout.channels[kShaderChannelTexCoord0].dimension = 3;
        VertexChannelsInfo channels;
        BuildSingleStreamChannelInfo(kSkyboxChannels, layout, channels);
        g_CubemapSkyboxVertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(channels);
    }
    return g_CubemapSkyboxVertexFormat;
}

void RefineSkyboxHorizon(const std::vector<CubemapSkyboxVertex>& in, float threshold,
                         std::vector<CubemapSkyboxVertex>& out)
{
    // The output is emptied before the input is read, so the two must be different vectors.
    out.clear();
    out.reserve(in.size() * 4);
    for (size_t i = 0; i + 2 < in.size(); i += 3)
    {
        const CubemapSkyboxVertex &a = in[i], &b = in[i + 1], &c = in[i + 2];
        // A triangle exactly at the threshold is still split. One with a top of 0.3 is split at
        // 0.5 but kept at 0.25.
        const float top = std::max(std::fabs(a.position.y), std::max(std::fabs(b.position.y), std::fabs(c.position.y)));
        if (top > threshold)
        {
            out.push_back(a);
            out.push_back(b);
            out.push_back(c);
            continue;
        }
        // Q->P is the flattest edge, R the opposite corner, the winding kept.
        const float dab = std::fabs(b.position.y - a.position.y);
        const float dbc = std::fabs(b.position.y - c.position.y);
        const float dca = std::fabs(c.position.y - a.position.y);
        const CubemapSkyboxVertex *q, *p, *r;
        if (dab < dbc && dab < dca)
            q = &a, p = &b, r = &c;
        else if (dbc < dab && dbc < dca)
            q = &b, p = &c, r = &a;
        else
            q = &c, p = &a, r = &b;
        // Only the two edges meeting at R are cut. With y = 0, 0, 0.2 the differences are 0, 0.2,
        // 0.2, so Q and P are a and b and the edge along the horizon stays whole.
        const CubemapSkyboxVertex m1 = Midpoint(*q, *r);
        const CubemapSkyboxVertex m2 = Midpoint(*p, *r);
        for (const CubemapSkyboxVertex* v : {r, &m1, &m2})
            out.push_back(*v);
        // What remains is the quad Q, P, M2, M1, cut along its shorter diagonal to avoid thin
        // triangles.
        if (SqrMagnitude(m2.position - q->position) > SqrMagnitude(m1.position - p->position))
        {
            for (const CubemapSkyboxVertex* v : {&m1, q, p, &m2, &m1, p})
                out.push_back(*v);
        }
        else
        {
            for (const CubemapSkyboxVertex* v : {&m2, &m1, q, &m2, q, p})
                out.push_back(*v);
        }
    }
}

void BuildCubemapSkyboxVertices(std::vector<CubemapSkyboxVertex>& out)
{
    std::vector<CubemapSkyboxVertex> current;
    current.reserve(24);
    for (const auto& v : kOctaVerts)
        current.push_back(MakeVertex(DivideByLength(Vector3f(v[0], v[1], v[2]))));
    std::vector<CubemapSkyboxVertex> next;
    // 24 vertices grow to 96, 384 and then 1536.
    for (int pass = 0; pass < 3; ++pass)
    {
        Subdivide(current, next);
        current.swap(next);
    }
    // The second pass works on the first one's output with the band halved to 0.25, so triangles
    // get smaller towards the horizon.
    float threshold = 0.5f;
    for (int pass = 0; pass < 2; ++pass, threshold *= 0.5f)
    {
        RefineSkyboxHorizon(current, threshold, next);
        current.swap(next);
    }
    out.swap(current);
}

GfxBuffer* GetCubemapSkyboxVB()
{
    GfxDevice& device = BufferDevice();
    if (g_SkyboxVBUVW == nullptr)
    {
        g_SkyboxVBUVW = device.CreateVertexBuffer();
        std::vector<CubemapSkyboxVertex> vertices;
        BuildCubemapSkyboxVertices(vertices);
        device.UpdateBuffer(g_SkyboxVBUVW, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                            vertices.size() * sizeof(CubemapSkyboxVertex), vertices.data(), 0);
        gCubemapSkyboxVertexCount = static_cast<int>(vertices.size());
    }
    return g_SkyboxVBUVW;
}

int GetCubemapSkyboxVertexCount()
{
    return gCubemapSkyboxVertexCount;
}

void ReleaseSkyboxVertexBuffers()
{
    // Without a device the pointers are left alone; BufferDevice forgets them once another device
    // is in use.
    if (!IsGfxDevice())
        return;
    // Clears pointers from an earlier device first, so this device is not asked to delete buffers
    // it did not make.
    GfxDevice& device = BufferDevice();
    for (GfxBuffer** buffer : {&g_SkyboxVB, &g_SkyboxVBUVW})
    {
        if (*buffer == nullptr)
            continue;
        device.DeleteBuffer(*buffer);
        *buffer = nullptr;
    }
}
} // namespace SkyboxGenerator
