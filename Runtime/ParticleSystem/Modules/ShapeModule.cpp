/*
 * Gives newly emitted particles their position on an emission shape and turns their existing speed
 * into that shape's direction. Start handles the analytic shapes by drawing points from m_Random,
 * collecting them in a PlacementBlock and flushing that through PlaceBlock, whose arithmetic is
 * that of EmitterStoreData. Mesh shapes go to StartMesh, which samples a table of triangles that
 * UpdateCachedMesh and DidModifyMeshData build from a mesh or a renderer's mesh. AcquireMeshData
 * has to run before StartMesh can emit, because it takes the vertex data and bone matrices that
 * StartMesh reads, and ReleaseMeshData gives them back. The order of draws from m_Random decides
 * where each particle lands, so changing the number or order of draws changes the result for a
 * given seed.
 */
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ShapeModuleSampling
{
constexpr float kTwoPi = 6.28318530718f;

// Zero rather than a NaN for a vector too short to have a direction.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

// A height drawn evenly along z plus an even angle around it spreads points evenly over the
// sphere's surface. A first draw of 0.25 gives z 0.5 and a circle of radius about 0.866. Uses two
// draws, height before angle; the max keeps rounding from handing sqrt a negative number.
Vector3f RandomUnitVector(Rand& random)
{
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float phi = (1.0f - random.GetFloat()) * kTwoPi;
    const float rho = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}

bool IsMeshShape(int type)
{
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer;
}

// Reads vertices of the acquired shared data: positions and normals as three floats, colours as
// bytes; a missing normal channel reads as zero, a missing colour channel as opaque white.
class MeshVertexReader
{
public:
    // Keeps a reference to the data, so the reader must not outlive it. The channel formats are
    // checked once here and the accessors rely on that; none of them checks the vertex index, so
    // callers compare it with GetCount first.
    MeshVertexReader(const SharedMeshData& data, bool useColors) : m_Data(data)
    {
        const VertexData& vertices = data.GetVertexData();
        m_Count = data.GetVertexCount();
        m_HasPositions = IsFloat3(vertices, kShaderChannelVertex);
        m_HasNormals = IsFloat3(vertices, kShaderChannelNormal);
        const ChannelInfo& color = vertices.GetChannel(kShaderChannelColor);
        m_HasColors = useColors && vertices.HasChannel(kShaderChannelColor) && color.format == kChannelFormatColor &&
                      color.dimension >= 4;
    }
    bool HasPositions() const { return m_HasPositions; }
    bool HasColors() const { return m_HasColors; }
    uint32_t GetCount() const { return m_Count; }
    Vector3f Position(uint32_t v) const { return ReadFloat3(kShaderChannelVertex, v); }
    Vector3f Normal(uint32_t v) const { return m_HasNormals ? ReadFloat3(kShaderChannelNormal, v) : Vector3f::zero; }
    ColorRGBA32 Color(uint32_t v) const
    {
        ColorRGBA32 c(255, 255, 255, 255);
        if (m_HasColors)
        {
            uint8_t bytes[4];
            // Copied bytewise because a channel pointer into interleaved vertex data need not suit
            // the type's alignment.
            std::memcpy(bytes, m_Data.GetChannelPointer(kShaderChannelColor, v), sizeof(bytes));
            c.Set(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return c;
    }

private:
    static bool IsFloat3(const VertexData& vertices, ShaderChannel channel)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        return vertices.HasChannel(channel) && info.format == kChannelFormatFloat && info.dimension >= 3;
    }
    Vector3f ReadFloat3(ShaderChannel channel, uint32_t v) const
    {
        float xyz[3];
        std::memcpy(xyz, m_Data.GetChannelPointer(channel, v), sizeof(xyz));
        return Vector3f(xyz[0], xyz[1], xyz[2]);
    }

    const SharedMeshData& m_Data;
    uint32_t m_Count = 0;
    bool m_HasPositions = false;
    bool m_HasNormals = false;
    bool m_HasColors = false;
};

// The vertex moved by its bones: the weighted sum of its influences' matrices applied to the
// position as a point and to the normal as a direction (left unnormalised). An influence naming
// a bone the frame has no matrix for adds nothing.
void SkinVertex(const SkinMeshInfo& skin, const void* influences, uint32_t v, Vector3f& position, Vector3f& normal)
{
    // The defaults describe one bone at full weight, which is what the single-bone layout needs:
    // that branch fills in just the bone index.
    int32_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int count = 1;
    if (skin.bonesPerVertex == 4)
    {
        // The untyped pointer is read according to bonesPerVertex, so it must come from the array
        // that HeldInfluences picks for the same value.
        const BoneInfluence& in = static_cast<const BoneInfluence*>(influences)[v];
        std::copy(in.boneIndex, in.boneIndex + 4, bones);
        std::copy(in.weight, in.weight + 4, weights);
        count = 4;
    }
    else if (skin.bonesPerVertex == 2)
    {
        const BoneInfluence2& in = static_cast<const BoneInfluence2*>(influences)[v];
        std::copy(in.boneIndex, in.boneIndex + 2, bones);
        std::copy(in.weight, in.weight + 2, weights);
        count = 2;
    }
    else
        bones[0] = static_cast<const int32_t*>(influences)[v];
    float m[16] = {};
    for (int j = 0; j < count; ++j)
    {
        if (bones[j] < 0 || bones[j] >= skin.boneCount)
            continue;
        // The matrices are blended first and applied once, instead of transforming the vertex per
        // bone. When a bone is skipped the other weights are not scaled up, so weights 0.75 and
        // 0.25 with the second bone out of range blend to 0.75 of the first matrix.
        const Matrix4x4f& pose = skin.cachedPose[bones[j]];
        for (int k = 0; k < 16; ++k)
            m[k] += weights[j] * pose[k];
    }
    Matrix4x4f blended;
    std::copy(m, m + 16, blended.m_Data);
    position = blended.MultiplyPoint3(position);
    normal = blended.MultiplyVector3(normal);
}

// The influences of the held data in the layout the skinning reads, when they cover every
// vertex; null otherwise.
const void* HeldInfluences(const SharedMeshData& data, int bonesPerVertex)
{
    // The result points into the data's own vectors and is valid only while that data is held. The
    // separate empty test matters for a mesh without vertices, where a size of zero would already
    // count as covering them all.
    const MeshSkinningData& skinning = data.GetSkinning();
    const size_t vertices = data.GetVertexCount();
    if (bonesPerVertex == 4)
        return skinning.skin.size() >= vertices && !skinning.skin.empty() ? skinning.skin.data() : nullptr;
    if (bonesPerVertex == 2)
        return skinning.skin2.size() >= vertices && !skinning.skin2.empty() ? skinning.skin2.data() : nullptr;
    return skinning.skin1.size() >= vertices && !skinning.skin1.empty() ? skinning.skin1.data() : nullptr;
}

// The material colour a renderer gives a submesh: "_Color", else "_TintColor", else white.
ColorRGBA32 SubMeshMaterialColor(const Renderer* renderer, int subMesh)
{
    // White is the neutral answer: StartMesh multiplies a particle's colour by it and gets the
    // same colour back.
    const ColorRGBA32 white(255, 255, 255, 255);
    if (renderer == nullptr || subMesh >= renderer->GetMaterialCount())
        return white;
    Orvane::Material* material = renderer->GetMaterial(subMesh);
    if (material == nullptr)
        return white;
    static const Prismel::FastPropertyName kColor("_Color");
    static const Prismel::FastPropertyName kTintColor("_TintColor");
    if (material->HasProperty(kColor))
        return ColorRGBA32(material->GetColor(kColor));
    if (material->HasProperty(kTintColor))
        return ColorRGBA32(material->GetColor(kTintColor));
    return white;
}
} // namespace ShapeModuleSampling

// These starting values are the ones CheckConsistency falls back to when a setting is not finite,
// so the two lists should be changed together.
ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Type(kShapeCone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f),
      m_BoxY(1.0f), m_BoxZ(1.0f), m_Arc(360.0f), m_PlacementMode(0), m_MeshMaterialIndex(0), m_MeshNormalOffset(0.0f),
      m_RandomDirection(false), m_UseMeshMaterialIndex(false), m_UseMeshColors(true), m_Random(0)
{
}

// Expects the particle to hold its origin and its speed already: the shape's point is added to the
// position, and the velocity's length is kept while its direction is replaced. The position and
// direction arguments are overwritten with the scaled and normalised values.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleSystemParticles& ps, size_t index,
                      Vector3f& position, Vector3f& direction, Rand& random, bool randomDirection, bool computeAxis)
{
    // A random direction costs two draws, taken here after the draws for the position. Without it
    // the generator is left untouched, which is what lets placements be postponed.
    if (randomDirection)
        direction = ShapeModuleSampling::RandomUnitVector(random);
    direction = ShapeModuleSampling::NormalizeOrZero(direction);
    position = Scale(position, emitterScale);
    ps.position[index] += matrix.MultiplyVector3(position);
    // The old velocity is read for its length before the new one is stored. A zero direction
    // therefore gives a zero velocity, whatever the speed was.
    ps.velocity[index] = matrix.MultiplyVector3(direction * Magnitude(ps.velocity[index]));
    if (ps.usesAxisOfRotation && computeAxis)
    {
        // The spin axis is perpendicular to z and to the direction. For a unit direction the
        // squared length is the squared sine of its angle to z, so 0.01 rejects directions within
        // about 5.7 degrees of z. A direction of (0, 0, 1) gives zero, the position is tried next,
        // and a point on the z axis ends with the y axis.
        Vector3f axis = Cross(Vector3f::zAxis, direction);
        if (double(SqrMagnitude(axis)) <= 0.01)
            axis = Cross(Vector3f::zAxis, position);
        if (double(SqrMagnitude(axis)) <= 0.01)
            axis = Vector3f::yAxis;
        ps.axisOfRotation[index] = Normalize(axis);
    }
}

namespace ShapeModuleSampling
{
// A multiple of four, so a full block leaves nothing over for the scalar loop in PlaceBlock.
constexpr size_t kPlacementBlock = 64;

// Positions and directions of a block of particles waiting for their placement, one array per
// coordinate: each value is stored once, as the float it is, and read back as one.
struct PlacementBlock
{
    float position[3][kPlacementBlock];
    float direction[3][kPlacementBlock];
    // The particle each slot belongs to; the slot number alone does not tell, since a block can
    // start at any particle.
    size_t index[kPlacementBlock];
    // Slots in use, from 0 up to kPlacementBlock. Whoever appends must flush a full block first.
    size_t count = 0;
};

#if defined(__SSE2__)
// (m[a] x + m[a + 4] y) + m[a + 8] z for four vectors, in the order MultiplyVector3 adds.
inline __m128 MatrixRow(const Matrix4x4f& m, int a, __m128 x, __m128 y, __m128 z)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m.m_Data[a]), x), _mm_mul_ps(_mm_set1_ps(m.m_Data[a + 4]), y)),
                      _mm_mul_ps(_mm_set1_ps(m.m_Data[a + 8]), z));
}

inline __m128 Length(__m128 x, __m128 y, __m128 z)
{
    return _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
}

// EmitterStoreData without a random direction or a spin axis, four particles at a time: the
// same operations in the same order on each (square root and division round as the scalar ones
// do), so every particle gets the bits it gets placed alone. Returns how many were placed.
size_t PlaceFourAtATime(const Matrix4x4f& matrix, const Vector3f& scale, ParticleSystemParticles& ps,
                        const PlacementBlock& block)
{
    // The same threshold as in NormalizeOrZero; the two have to stay equal for both paths to give
    // the same bits.
    const __m128 minLength = _mm_set1_ps(0.00001f);
    // Raw pointers into the particle arrays, which must not be resized while the block is being
    // placed.
    Vector3f* positions = ps.position.data();
    Vector3f* velocities = ps.velocity.data();
    size_t k = 0;
    for (; k + 4 <= block.count; k += 4)
    {
        const size_t* index = block.index + k;
        // NormalizeOrZero: a direction of length 0.00001 or less, or NaN, becomes zero.
        __m128 dx = _mm_loadu_ps(block.direction[0] + k);
        __m128 dy = _mm_loadu_ps(block.direction[1] + k);
        __m128 dz = _mm_loadu_ps(block.direction[2] + k);
        const __m128 length = Length(dx, dy, dz);
        // The mask is all ones where the length passes and zero elsewhere. The comparison is false
        // for NaN, and the and-operation below also clears the infinities and NaNs that dividing
        // by a zero length produces.
        const __m128 keep = _mm_cmpgt_ps(length, minLength);
        dx = _mm_and_ps(keep, _mm_div_ps(dx, length));
        dy = _mm_and_ps(keep, _mm_div_ps(dy, length));
        dz = _mm_and_ps(keep, _mm_div_ps(dz, length));
        const __m128 px = _mm_mul_ps(_mm_loadu_ps(block.position[0] + k), _mm_set1_ps(scale.x));
        const __m128 py = _mm_mul_ps(_mm_loadu_ps(block.position[1] + k), _mm_set1_ps(scale.y));
        const __m128 pz = _mm_mul_ps(_mm_loadu_ps(block.position[2] + k), _mm_set1_ps(scale.z));
        float moved[3][4];
        _mm_storeu_ps(moved[0], MatrixRow(matrix, 0, px, py, pz));
        _mm_storeu_ps(moved[1], MatrixRow(matrix, 1, px, py, pz));
        _mm_storeu_ps(moved[2], MatrixRow(matrix, 2, px, py, pz));
        // All four velocities are read before one is written back, so the four indices of a group
        // must differ for the result to match the scalar path.
        const Vector3f& v0 = velocities[index[0]];
        const Vector3f& v1 = velocities[index[1]];
        const Vector3f& v2 = velocities[index[2]];
        const Vector3f& v3 = velocities[index[3]];
        const __m128 speed = Length(_mm_setr_ps(v0.x, v1.x, v2.x, v3.x), _mm_setr_ps(v0.y, v1.y, v2.y, v3.y),
                                    _mm_setr_ps(v0.z, v1.z, v2.z, v3.z));
        dx = _mm_mul_ps(dx, speed);
        dy = _mm_mul_ps(dy, speed);
        dz = _mm_mul_ps(dz, speed);
        float velocity[3][4];
        _mm_storeu_ps(velocity[0], MatrixRow(matrix, 0, dx, dy, dz));
        _mm_storeu_ps(velocity[1], MatrixRow(matrix, 1, dx, dy, dz));
        _mm_storeu_ps(velocity[2], MatrixRow(matrix, 2, dx, dy, dz));
        // The lanes are scattered one by one because the particles of a group need not be
        // neighbours in the arrays. Positions accumulate while velocities are replaced, as in
        // EmitterStoreData.
        for (int lane = 0; lane < 4; ++lane)
        {
            Vector3f& p = positions[index[lane]];
            p.x += moved[0][lane];
            p.y += moved[1][lane];
            p.z += moved[2][lane];
            velocities[index[lane]] = Vector3f(velocity[0][lane], velocity[1][lane], velocity[2][lane]);
        }
    }
    // A multiple of four: a block of 10 returns 8, and the caller places the last two.
    return k;
}
#endif

// Places the waiting particles and empties the block.
void PlaceBlock(const Matrix4x4f& matrix, const Vector3f& scale, ParticleSystemParticles& ps, PlacementBlock& block,
                Rand& random, bool computeAxis)
{
    size_t k = 0;
#if defined(__SSE2__)
    // The wide path computes no spin axis, so particles that need one all take the scalar loop.
    if (!(ps.usesAxisOfRotation && computeAxis))
        k = PlaceFourAtATime(matrix, scale, ps, block);
#endif
    // Continues where the wide path stopped, or from 0. Passing false for the random direction
    // means no draws happen here, so flushing a block earlier or later does not shift the random
    // sequence. An empty block falls straight through.
    for (; k < block.count; ++k)
    {
        Vector3f p(block.position[0][k], block.position[1][k], block.position[2][k]);
        Vector3f d(block.direction[0][k], block.direction[1][k], block.direction[2][k]);
        EmitterStoreData(matrix, scale, ps, block.index[k], p, d, random, false, computeAxis);
    }
    block.count = 0;
}

// The cone's base without a random direction, a block at a time: first the block's draws, in
// their order (angle, then radius, particle by particle), then each angle's sine and cosine,
// then the placements. No call interrupts the chain of draws, and the sines and cosines of a
// block do not wait on one another.
// `draws` holds each particle's two draws from [first, count), drawn ahead, or is null.
void PlaceOnConeBase(Rand& random, const float (*draws)[2], float r, float s, float c, const Matrix4x4f& matrix,
                     const Vector3f& scale, ParticleSystemParticles& ps, size_t from, size_t count, bool computeAxis)
{
    // Here count is the end index, not a number of particles, and from is the first particle to
    // place.
    PlacementBlock block;
    for (size_t first = from; first < count; first += kPlacementBlock)
    {
        const size_t n = std::min(kPlacementBlock, count - first);
        float theta[kPlacementBlock], radius[kPlacementBlock];
        if (draws != nullptr)
            for (size_t k = 0; k < n; ++k)
            {
                // The table starts at the first particle placed, not at particle 0. With from 10
                // the second block begins at particle 74 and reads row 64.
                theta[k] = (1.0f - draws[first - from + k][0]) * kTwoPi;
                radius[k] = draws[first - from + k][1];
            }
        else
            for (size_t k = 0; k < n; ++k)
            {
                theta[k] = (1.0f - random.GetFloat()) * kTwoPi;
                radius[k] = random.GetFloat();
            }
        for (size_t k = 0; k < n; ++k)
        {
            // The square root spreads points evenly over the disc, since area grows with the
            // square of the radius. A draw of 0.75 gives 0.5, and a quarter of the particles fall
            // inside half the radius, which is a quarter of the area.
            const float f = std::sqrt(1.0f - radius[k]);
            const float qx = f * std::cos(theta[k]);
            const float qy = f * std::sin(theta[k]);
            block.position[0][k] = r * qx;
            block.position[1][k] = r * qy;
            block.position[2][k] = 0.0f;
            // The sideways part grows with the distance from the centre: a particle at the centre
            // goes straight along z and one on the rim leans out by the full cone angle. The
            // vector is not of unit length here; the placement normalises it.
            block.direction[0][k] = s * qx;
            block.direction[1][k] = s * qy;
            block.direction[2][k] = c;
            block.index[k] = first + k;
        }
        block.count = n;
        PlaceBlock(matrix, scale, ps, block, random, computeAxis);
    }
}
} // namespace ShapeModuleSampling

// Places particles [fromIndex, toIndex) on the cone's base as Start does for a cone without a
// random direction, but with the draws supplied by the caller, one row per particle. The shape
// type and the random-direction setting are not looked at, so the caller must have checked them.
// With a null table the draws come from m_Random and advance it.
void ShapeModule::StartConeBaseFromDraws(const ParticleSystemState& state, ParticleSystemParticles& ps,
                                         const Matrix4x4f& matrix, size_t fromIndex, size_t toIndex,
                                         bool computeAxis, const float (*draws)[2])
{
    const float angle = m_Angle / 360.0f * ShapeModuleSampling::kTwoPi;
    ShapeModuleSampling::PlaceOnConeBase(m_Random, draws, m_Radius, std::sin(angle), std::cos(angle), matrix,
                                         state.emitterScale, ps, fromIndex, toIndex, computeAxis);
}

// Places the particles from fromIndex to the end of the arrays; earlier ones are not touched. They
// need their origin and speed set beforehand, because the placement adds to the one and rescales
// to the other.
void ShapeModule::Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                        ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t,
                        bool computeAxis)
{
    // Mesh shapes sample the cached mesh; without one the particles keep the initial module's
    // origin and direction.
    if (ShapeModuleSampling::IsMeshShape(m_Type))
    {
        StartMesh(state, ps, matrix, fromIndex, computeAxis);
        return;
    }
    // Settings are in degrees. At an angle of 30, s is 0.5 and c about 0.866, the sideways and
    // forward parts of a rim particle's direction.
    const float angle = m_Angle / 360.0f * ShapeModuleSampling::kTwoPi;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float r = m_Radius;
    const float arc = m_Arc / 360.0f * ShapeModuleSampling::kTwoPi;
    const Vector3f& scale = state.emitterScale;
    const size_t count = ps.array_size();
    // A particle whose direction draws nothing more is placed after its block's draws: the
    // draws are one chain through the generator (a local copy while it runs), while the
    // placements (a square root, a division, two matrix products each) do not depend on one
    // another and go four at a time. Particles that draw a random direction are placed at once,
    // so the draws keep their order.
    Rand random = m_Random;
    if (m_Type == kShapeCone && !m_RandomDirection)
    {
        ShapeModuleSampling::PlaceOnConeBase(random, nullptr, r, s, c, matrix, scale, ps, fromIndex, count,
                                             computeAxis);
        // The local generator has to be stored back on each way out after drawing, or the next
        // call would repeat the same particles.
        m_Random = random;
        return;
    }
    ShapeModuleSampling::PlacementBlock block;
    for (size_t i = fromIndex; i < count; ++i)
    {
        // Flushed before the new particle is added, so the slot taken further down stays inside
        // the arrays.
        if (block.count == ShapeModuleSampling::kPlacementBlock)
            ShapeModuleSampling::PlaceBlock(matrix, scale, ps, block, random, computeAxis);
        Vector3f p, d;
        bool passRandomDirection = m_RandomDirection;
        switch (m_Type)
        {
        case kShapeSphere:
        case kShapeSphereSurface:
        case kShapeHemisphere:
        case kShapeHemisphereSurface:
        {
            Vector3f unit = ShapeModuleSampling::RandomUnitVector(random);
            // Mirroring the lower half upwards keeps the spread even and needs no extra draw.
            if (m_Type == kShapeHemisphere || m_Type == kShapeHemisphereSurface)
                unit.z = std::abs(unit.z);
            const bool volume = m_Type == kShapeSphere || m_Type == kShapeHemisphere;
            // The cube root fills the volume evenly: a draw of 0.125 gives half the radius, and
            // the inner half-radius ball is an eighth of the volume. The surface shapes skip this
            // draw, so they use two draws per particle instead of three.
            const float f = volume ? std::pow(random.GetFloat(), 0.33333334f) : 1.0f;
            p = unit * (r * f);
            // The direction points outwards from the centre; its length does not matter, as the
            // placement normalises it.
            d = p;
            break;
        }
        case kShapeCone:
        case kShapeConeRim:
        case kShapeConeVolume:
        case kShapeConeSurface:
        {
            // The plain cone reaches this case only with a random direction, since the other
            // setting was handled before the loop.
            const float theta = (1.0f - random.GetFloat()) * ShapeModuleSampling::kTwoPi;
            const bool rim = m_Type == kShapeConeRim || m_Type == kShapeConeSurface;
            float qx, qy;
            if (rim)
            {
                const Vector3f q =
                    ShapeModuleSampling::NormalizeOrZero(Vector3f(std::cos(theta), std::sin(theta), 0.0f));
                qx = q.x;
                qy = q.y;
            }
            else
            {
                // Even over the disc, as in PlaceOnConeBase. The rim shapes make no radius draw.
                const float f = std::sqrt(1.0f - random.GetFloat());
                qx = f * std::cos(theta);
                qy = f * std::sin(theta);
            }
            p = Vector3f(r * qx, r * qy, 0.0f);
            d = Vector3f(s * qx, s * qy, c);
            // Moves the point from the base along its own slanted direction by up to m_Length.
            // This uses the shape's direction even when a random one replaces it later, so the
            // points still fill the cone.
            if (m_Type == kShapeConeVolume || m_Type == kShapeConeSurface)
                p += ShapeModuleSampling::NormalizeOrZero(d) * (m_Length * random.GetFloat());
            else if (m_RandomDirection)
            {
                // The cone's own random direction stays inside the cone.
                const float thetaR = (1.0f - random.GetFloat()) * ShapeModuleSampling::kTwoPi;
                // A second point on the base disc, independent of the position, sets the lean. Two
                // more draws are used, and the flag is cleared below so that the placement does
                // not replace the result with a direction from the whole sphere.
                const float fR = std::sqrt(1.0f - random.GetFloat());
                d = Vector3f(s * fR * std::cos(thetaR), s * fR * std::sin(thetaR), c);
                passRandomDirection = false;
            }
            else
                passRandomDirection = false;
            break;
        }
        case kShapeCuboid:
        {
            // Declared one after another so the order of the draws is fixed; as arguments of a
            // single call it would be up to the compiler.
            const float r1 = random.GetFloat(), r2 = random.GetFloat(), r3 = random.GetFloat();
            const float x = 0.5f * m_BoxX, y = 0.5f * m_BoxY, z = 0.5f * m_BoxZ;
            // Each coordinate runs from plus half the box to minus half. With m_BoxX 4 and a draw
            // of 0.25, x is 1.5 - 0.5 = 1.
            p = Vector3f((1 - r1) * x - r1 * x, (1 - r2) * y - r2 * y, (1 - r3) * z - r3 * z);
            d = Vector3f::zAxis;
            break;
        }
        case kShapeDisc:
        case kShapeDiscRim:
        {
            // The arc limits the disc shapes alone: a setting of 180 keeps the angle between 0 and
            // pi.
            const float theta = (1.0f - random.GetFloat()) * arc;
            float rho = r;
            if (m_Type == kShapeDisc)
            {
                const float r2 = random.GetFloat();
                // The radius is linear in the draw, without a square root, so half of the
                // particles lie within about half the radius and they are denser towards the
                // centre. A draw of 0 gives the full radius.
                rho = 0.00001f * r2 + r * (1.0f - r2);
            }
            p = Vector3f(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
            d = p;
            break;
        }
        case kShapeLine:
        {
            const float r1 = random.GetFloat();
            // Runs from plus r to minus r along x, so the line is twice the radius long.
            p = Vector3f((1 - r1) * r - r1 * r, 0.0f, 0.0f);
            d = Vector3f::yAxis;
            break;
        }
        default:
            // Out of range only before the consistency check: leave the particle as it is.
            continue;
        }
        // Placed at once because the direction's two draws must follow this particle's position
        // draws and come before the next particle's.
        if (passRandomDirection)
            EmitterStoreData(matrix, scale, ps, i, p, d, random, true, computeAxis);
        else
        {
            const size_t k = block.count++;
            block.position[0][k] = p.x;
            block.position[1][k] = p.y;
            block.position[2][k] = p.z;
            block.direction[0][k] = d.x;
            block.direction[1][k] = d.y;
            block.direction[2][k] = d.z;
            block.index[k] = i;
        }
    }
    // Flushes the last, partly filled block; without this, up to 64 particles would keep their
    // unplaced origin and velocity.
    ShapeModuleSampling::PlaceBlock(matrix, scale, ps, block, random, computeAxis);
    m_Random = random;
}

// Builds a box for the start positions, scales it, then stretches it by the extremes of the
// direction times the speeds. The result replaces the box passed in instead of growing it.
void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f speedRange) const
{
    const float angle = m_Angle / 360.0f * ShapeModuleSampling::kTwoPi;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float r = m_Radius;
    Vector3f lo, hi;
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeSphereSurface:
        lo = Vector3f(-r, -r, -r), hi = Vector3f(r, r, r);
        break;
    case kShapeHemisphere:
    case kShapeHemisphereSurface:
        lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, r);
        break;
    case kShapeCone:
    case kShapeConeRim:
        lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, 0);
        break;
    case kShapeCuboid:
        hi = Vector3f(0.5f * m_BoxX, 0.5f * m_BoxY, 0.5f * m_BoxZ);
        lo = -hi;
        break;
    case kShapeConeVolume:
    case kShapeConeSurface:
    {
        // A rim particle moves outwards by the length times the sine: radius 1, length 5 and 30
        // degrees give 1 + 2.5 = 3.5.
        const float w = r + m_Length * s;
        lo = Vector3f(-w, -w, 0), hi = Vector3f(w, w, m_Length * c);
        break;
    }
    case kShapeDisc:
    case kShapeDiscRim:
        // The small thickness keeps a flat shape from giving a box without depth.
        lo = Vector3f(-r, -r, -0.1f), hi = Vector3f(r, r, 0.1f);
        break;
    case kShapeLine:
        lo = Vector3f(-r, -0.1f, -0.1f), hi = Vector3f(r, 0.1f, 0.1f);
        break;
    default:
        lo = hi = Vector3f::zero;
        break; // mesh shapes: the cached mesh's bounds
    }
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    Vector3f dirLo(-1, -1, -1), dirHi(1, 1, 1);
    // These two keep their narrow directions even with the random setting, because Start draws
    // their random direction inside the cone.
    const bool cone = m_Type == kShapeCone || m_Type == kShapeConeRim;
    // A random direction can point either way, so the sign of the speed carries no meaning and its
    // size is what stretches the box. In the cone branch z reaches 1, not just the cosine, because
    // a particle from the base's centre goes straight along z.
    if (m_RandomDirection && !cone)
        speedRange = Vector2f(std::abs(speedRange.x), std::abs(speedRange.y));
    else if (cone || m_Type == kShapeConeVolume || m_Type == kShapeConeSurface)
        dirLo = Vector3f(-s, -s, 0), dirHi = Vector3f(s, s, 1);
    else if (m_Type == kShapeHemisphere || m_Type == kShapeHemisphereSurface)
        dirLo.z = 0;
    else if (m_Type == kShapeCuboid)
        dirLo = Vector3f(0, 0, 0), dirHi = Vector3f(0, 0, 1);
    else if (m_Type == kShapeLine)
        dirLo = Vector3f(0, 0, 0), dirHi = Vector3f(0, 1, 0);

    Vector3f outLo = bounds.GetMin(), outHi = bounds.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        // For a cone of radius 1 at 30 degrees with speeds (0, 5) and scale 1, x starts at -1, the
        // direction adds -0.5 * 5, and the lower bound becomes -3.5. The speed in x is then
        // applied from the origin with both direction limits, since a negative speed swaps which
        // of them is the lower.
        float mn = std::min(lo[axis], lo[axis] + dirLo[axis] * speedRange.y);
        float mx = std::max(hi[axis], hi[axis] + dirHi[axis] * speedRange.y);
        mn = std::min({mn, dirLo[axis] * speedRange.x, dirHi[axis] * speedRange.x});
        mx = std::max({mx, dirLo[axis] * speedRange.x, dirHi[axis] * speedRange.x});
        outLo[axis] = mn;
        outHi[axis] = mx;
    }
    bounds = MinMaxAABB(outLo, outHi);
}

// Brings settings into the ranges the sampling expects. The finite test comes before the clamping
// because std::clamp and std::max would pass a NaN through. m_MeshMaterialIndex is not handled
// here, as its range depends on the mesh; UpdateCachedMesh clamps it.
void ShapeModule::CheckConsistency()
{
    m_Type = std::clamp(m_Type, 0, int(kShapeTypeCount) - 1);
    m_PlacementMode = std::clamp(m_PlacementMode, 0, 2);
    m_Angle = std::clamp(FiniteOr(m_Angle, 25.0f), 0.0f, 90.0f);
    m_Radius = std::max(FiniteOr(m_Radius, 1.0f), 0.01f);
    m_Length = std::max(FiniteOr(m_Length, 5.0f), 0.0f);
    m_BoxX = std::max(FiniteOr(m_BoxX, 1.0f), 0.0f);
    m_BoxY = std::max(FiniteOr(m_BoxY, 1.0f), 0.0f);
    m_BoxZ = std::max(FiniteOr(m_BoxZ, 1.0f), 0.0f);
    m_Arc = std::clamp(FiniteOr(m_Arc, 360.0f), 0.0f, 360.0f);
    m_MeshNormalOffset = FiniteOr(m_MeshNormalOffset, 0.0f);
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    // A seed of 0 means that none was chosen, so a global one is taken instead.
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

// ---- mesh shapes -------------------------------------------------------------------

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    // Without this test, assigning a module to itself would throw away its cached mesh and held
    // data.
    if (this == &other)
        return *this;
    // The settings change: what this module sampled no longer applies.
    MainThreadCleanup();
    // The cache is left out of the copy: its list node and its held reference belong to one
    // module. The table is rebuilt by the next UpdateCachedMesh, which AcquireMeshData calls when
    // no mesh is cached. A new setting has to be added to this list by hand.
    static_cast<ParticleSystemModule&>(*this) = other;
    m_Type = other.m_Type;
    m_Radius = other.m_Radius;
    m_Angle = other.m_Angle;
    m_Length = other.m_Length;
    m_BoxX = other.m_BoxX;
    m_BoxY = other.m_BoxY;
    m_BoxZ = other.m_BoxZ;
    m_Arc = other.m_Arc;
    m_PlacementMode = other.m_PlacementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_RandomDirection = other.m_RandomDirection;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    // Copies the generator's state too, so both modules go on with the same sequence.
    m_Random = other.m_Random;
    return *this;
}

ShapeModule::~ShapeModule()
{
    // Gives back the reference and the bone matrices if the module goes away between acquiring and
    // releasing.
    ReleaseMeshData();
}

void ShapeModule::StartMesh(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                            size_t fromIndex, bool computeAxis)
{
    // The table and the held data are separate: the table can be dropped while data is held, and
    // the other way round. Both are needed, and the empty test also keeps the modulo further down
    // from dividing by zero.
    if (m_Cache.mesh == nullptr || m_Cache.data == nullptr || m_Cache.triangles.empty())
        return;
    const ShapeModuleSampling::MeshVertexReader reader(*m_Cache.data, m_UseMeshColors);
    if (!reader.HasPositions())
        return;
    // Only the corners a particle uses are skinned.
    const SkinMeshInfo* skin = m_Cache.skin;
    // Not null whenever skin is set; AcquireMeshData discards the matrices when it finds no
    // matching influences.
    const void* influences = m_Cache.influences;
    const auto ReadVertex = [skin, influences](const ShapeModuleSampling::MeshVertexReader& from, uint32_t v,
                                               Vector3f& position, Vector3f& normal)
    {
        position = from.Position(v);
        normal = from.Normal(v);
        if (skin != nullptr)
            ShapeModuleSampling::SkinVertex(*skin, influences, v, position, normal);
    };
    const size_t triangleCount = m_Cache.triangles.size();
    const size_t count = ps.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const MeshTriangleData* triangle = nullptr;
        Vector3f p, n;
        ColorRGBA32 color;
        if (m_PlacementMode == 0)
        {
            // Any corner of any triangle: a vertex shared by more triangles comes up more often.
            const uint32_t k = m_Random.Get() % uint32_t(3 * triangleCount);
            // With two triangles k runs from 0 to 5, and k = 4 picks corner 1 of triangle 1.
            triangle = &m_Cache.triangles[k / 3];
            const uint32_t v = triangle->indices[k % 3];
            // The table may be newer than the data held for this frame.
            if (v >= reader.GetCount())
                continue;
            // Skipped particles keep the position and velocity they came with, and their colour.
            ReadVertex(reader, v, p, n);
            color = reader.HasColors() ? reader.Color(v) : triangle->color;
        }
        else
        {
            // A triangle by area, then a point in it or on one of its edges.
            const float target = (1.0f - m_Random.GetFloat()) * m_Cache.area;
            // Walks the table until the running sum reaches the target. With areas 3 and 1 a
            // target of 3.5 passes 3 and stops at the second triangle, so each is chosen in
            // proportion to its area.
            float sum = 0.0f;
            // Used when the loop finds nothing: the total was summed before sorting, so rounding
            // can leave this sum just short of it.
            triangle = &m_Cache.triangles[0];
            for (size_t t = 0; t < triangleCount; ++t)
            {
                sum += m_Cache.triangles[t].area;
                if (sum >= target)
                {
                    triangle = &m_Cache.triangles[t];
                    break;
                }
            }
            float a = m_Random.GetFloat(), b = m_Random.GetFloat();
            // Two free draws cover a parallelogram; the half beyond the triangle is folded back,
            // which keeps the spread even. Draws of 0.75 and 0.5 become 0.25 and 0.5, leaving 0.25
            // for the third corner.
            if (a + b > 1.0f)
            {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            const float w = 1.0f - a - b;
            float weights[3] = {a, b, w};
            if (m_PlacementMode == 1)
            {
                // Moves the inner point onto a randomly chosen edge by removing one corner's
                // weight and giving half of it to each of the others, so the sum stays 1. Weights
                // 0.2, 0.3, 0.5 in case 0 become 0, 0.4, 0.6.
                switch (m_Random.Get() % 3)
                {
                case 0:
                    weights[0] = 0.0f, weights[1] = b + a / 2, weights[2] = w + a / 2;
                    break;
                case 1:
                    weights[0] = a + b / 2, weights[1] = 0.0f, weights[2] = w + b / 2;
                    break;
                default:
                    weights[0] = a + w / 2, weights[1] = b + w / 2, weights[2] = 0.0f;
                    break;
                }
            }
            const uint32_t v0 = triangle->indices[0], v1 = triangle->indices[1], v2 = triangle->indices[2];
            // The indices were checked against the mesh when the table was built, not against the
            // data held now, so they are checked again.
            if (v0 >= reader.GetCount() || v1 >= reader.GetCount() || v2 >= reader.GetCount())
                continue;
            Vector3f p0, p1, p2, n0, n1, n2;
            ReadVertex(reader, v0, p0, n0);
            ReadVertex(reader, v1, p1, n1);
            ReadVertex(reader, v2, p2, n2);
            p = weights[0] * p0 + weights[1] * p1 + weights[2] * p2;
            n = weights[0] * n0 + weights[1] * n1 + weights[2] * n2;
            if (reader.HasColors())
            {
                const ColorRGBA32 c0 = reader.Color(v0), c1 = reader.Color(v1), c2 = reader.Color(v2);
                // The weighted bytes are brought to the 0 to 1 range that ColorRGBAf works in.
                const auto mix = [&](uint8_t x, uint8_t y, uint8_t z)
                { return (weights[0] * float(x) + weights[1] * float(y) + weights[2] * float(z)) / 255.0f; };
                color.Set(ColorRGBAf(mix(c0.r, c1.r, c2.r), mix(c0.g, c1.g, c2.g), mix(c0.b, c1.b, c2.b),
                                     mix(c0.a, c1.a, c2.a)));
            }
            else
                color = triangle->color;
        }
        // The normal is not normalised after blending or skinning, so the offset scales with its
        // length.
        p += n * m_MeshNormalOffset;
        // Without a usable normal channel this is zero, and the particles end up with no velocity
        // unless a random direction is on. In that case the offset has no effect either.
        Vector3f d = n;
        EmitterStoreData(matrix, state.emitterScale, ps, i, p, d, m_Random, m_RandomDirection, computeAxis);
        ColorRGBA32& c = ps.color[i];
        // Multiplies two byte colours without a division: adding one before the shift lets 255 act
        // as exactly 1. A channel of 200 stays 200 with 255, becomes 100 with 127 and 0 with 0.
        c.Set(uint8_t((uint32_t(c.r) * (uint32_t(color.r) + 1)) >> 8),
              uint8_t((uint32_t(c.g) * (uint32_t(color.g) + 1)) >> 8),
              uint8_t((uint32_t(c.b) * (uint32_t(color.b) + 1)) >> 8),
              uint8_t((uint32_t(c.a) * (uint32_t(color.a) + 1)) >> 8));
    }
}

// Unlinks from the mesh and empties the table. Data held by AcquireMeshData is not released here,
// and warnedMeshID is kept so that the same mesh does not warn again.
void ShapeModule::DropCachedMesh()
{
    m_Cache.node.RemoveFromList();
    m_Cache.mesh = nullptr;
    m_Cache.triangles.clear();
    m_Cache.area = 0.0f;
}

void ShapeModule::UpdateCachedMesh()
{
    // Unlinks from the previous mesh before the node is handed to another one. The early return
    // below then leaves an empty table and default bounds.
    DropCachedMesh();
    m_Cache.bounds = AABB();
    Mesh* mesh = nullptr;
    if (m_Type == kShapeMeshRenderer)
    {
        if (MeshRenderer* renderer = m_MeshRenderer)
            mesh = renderer->GetSharedMesh();
    }
    else if (m_Type == kShapeSkinnedMeshRenderer)
    {
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer)
            mesh = renderer->GetCachedMesh();
    }
    else
        mesh = m_Mesh;
    if (mesh == nullptr)
        return;
    // Set before the table is built, because DidModifyMeshData returns at once without a cached
    // mesh.
    m_Cache.mesh = mesh;
    // A skinned surface reaches as far as its renderer's bounds say the bones carry it.
    if (m_Type == kShapeSkinnedMeshRenderer)
        static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer)->GetSkinnedMeshLocalAABB(m_Cache.bounds);
    else
        m_Cache.bounds = mesh->GetLocalAABB();
    mesh->AddObjectUser(m_Cache.node);
    // With no submesh at all the index stays 0.
    m_MeshMaterialIndex = std::clamp(m_MeshMaterialIndex, 0, std::max(mesh->GetSubMeshCount() - 1, 0));
    DidModifyMeshData();
}

// Rebuilds the triangle table from the cached mesh's current data. It is all or nothing: one
// submesh that cannot be used drops the whole mesh, so a partly filled table is not left behind.
void ShapeModule::DidModifyMeshData()
{
    m_Cache.triangles.clear();
    m_Cache.area = 0.0f;
    if (m_Cache.mesh == nullptr)
        return;
    const Mesh& mesh = *m_Cache.mesh;
    const SharedMeshData& data = mesh.GetSharedMeshData();
    // Vertex colours are not needed here; the table stores the material's colour, which StartMesh
    // uses when it reads no vertex colours.
    const ShapeModuleSampling::MeshVertexReader reader(data, false);
    const int subMeshCount = mesh.GetSubMeshCount();
    // The half-open range of submeshes to sample: index 2 of 3 gives 2 to 3, and an index at or
    // past the count gives an empty range.
    const int first = m_UseMeshMaterialIndex ? std::min(m_MeshMaterialIndex, subMeshCount) : 0;
    const int end = m_UseMeshMaterialIndex ? std::min(m_MeshMaterialIndex + 1, subMeshCount) : subMeshCount;
    // Stays null for a plain mesh or with mesh colours off, and the triangles then get white.
    const Renderer* renderer = nullptr;
    if (m_UseMeshColors && m_Type == kShapeMeshRenderer)
        renderer = static_cast<MeshRenderer*>(m_MeshRenderer);
    else if (m_UseMeshColors && m_Type == kShapeSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer);
    std::vector<uint16_t> indices, triangles;
    for (int sm = first; sm < end; ++sm)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(sm);
        if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip)
        {
            DropCachedMesh();
            return;
        }
        const size_t bytes = size_t(subMesh.indexCount) * sizeof(uint16_t);
        // The start is tested first so that the subtraction cannot wrap; adding start and size
        // instead could overflow and pass.
        if (subMesh.firstByte > data.GetIndexByteCount() || bytes > data.GetIndexByteCount() - subMesh.firstByte)
        {
            DropCachedMesh();
            return;
        }
        indices.resize(subMesh.indexCount);
        // An empty submesh is skipped, as the vector's pointer may then be null.
        if (bytes != 0)
            std::memcpy(indices.data(), data.GetIndexBytes() + subMesh.firstByte, bytes);
        if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            triangles.clear();
            Destripify(indices.data(), uint32_t(indices.size()), triangles);
        }
        else
            triangles.assign(indices.begin(), indices.end() - ptrdiff_t(indices.size() % 3));
        const ColorRGBA32 color = ShapeModuleSampling::SubMeshMaterialColor(renderer, sm);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            MeshTriangleData triangle = {color, 0.0f, {0, 0, 0}, 0};
            for (int k = 0; k < 3; ++k)
            {
                // Widened to 64 bits so that a negative base vertex shows up as a negative result
                // instead of wrapping to a large index.
                const int64_t v = int64_t(triangles[t + size_t(k)]) + subMesh.baseVertex;
                // An index past the vertices: the mesh cannot be sampled.
                if (v < 0 || v >= int64_t(reader.GetCount()) || v > 0xFFFF || !reader.HasPositions())
                {
                    // Dropping the mesh makes the next AcquireMeshData try it again, so without
                    // the remembered ID the warning would repeat each time.
                    if (m_Cache.warnedMeshID != mesh.GetInstanceID())
                    {
                        m_Cache.warnedMeshID = mesh.GetInstanceID();
                        DebugStringToFile("A particle system's emission mesh has an index past its vertices; it "
                                          "is not used for emission",
                                          0, "", __LINE__, kLogModeScriptWarning, mesh.GetInstanceID());
                    }
                    DropCachedMesh();
                    return;
                }
                // Fits, because values above 0xFFFF were turned away just before.
                triangle.indices[k] = uint16_t(v);
            }
            triangle.area = TriangleArea3D(reader.Position(triangle.indices[0]), reader.Position(triangle.indices[1]),
                                           reader.Position(triangle.indices[2]));
            // Triangles without area still go into the table: they add nothing to the area choice
            // but can be picked when sampling by corners.
            m_Cache.area += triangle.area;
            m_Cache.triangles.push_back(triangle);
        }
    }
    // Largest first, so the walk by area usually stops early.
    std::stable_sort(m_Cache.triangles.begin(), m_Cache.triangles.end(),
                     [](const MeshTriangleData& a, const MeshTriangleData& b) { return a.area > b.area; });
}

void ShapeModule::DidDeleteMesh()
{
    // Removes the pointer to the mesh before it goes stale; shared data already acquired stays
    // held until ReleaseMeshData.
    DropCachedMesh();
}

void ShapeModule::AcquireMeshData(const Matrix4x4f& worldToLocal)
{
    // Held data makes a second call do nothing, so the reference is taken once and one
    // ReleaseMeshData balances it. It also means that a new mesh is not picked up until the old
    // data is released.
    if (!ShapeModuleSampling::IsMeshShape(m_Type) || m_Cache.data != nullptr)
        return;
    SkinnedMeshRenderer* skinned =
        m_Type == kShapeSkinnedMeshRenderer ? static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer) : nullptr;
    if ((m_Type == kShapeMeshRenderer && static_cast<MeshRenderer*>(m_MeshRenderer) == nullptr) ||
        (m_Type == kShapeSkinnedMeshRenderer && skinned == nullptr))
    {
        // With its renderer gone the mesh must not go on emitting from the old table.
        DropCachedMesh();
        m_Cache.bounds = AABB();
        return;
    }
    // The renderer may have been given another mesh since the table was built.
    if (m_Cache.mesh == nullptr || (skinned != nullptr && skinned->GetCachedMesh() != m_Cache.mesh))
        UpdateCachedMesh();
    // Still null when there is no mesh or when the rebuild rejected it; nothing is acquired then
    // and StartMesh leaves the particles alone.
    if (m_Cache.mesh == nullptr)
        return;
    m_Cache.data = m_Cache.mesh->AcquireSharedMeshData();
    if (skinned == nullptr)
        return;
    // The matrices are taken now, on the main thread; the job only reads them.
    m_Cache.skin = skinned->PrepareSkinCustom(worldToLocal);
    // Points into the data just acquired, so it must not be used after that data is released.
    if (m_Cache.skin != nullptr)
        m_Cache.influences = ShapeModuleSampling::HeldInfluences(*m_Cache.data, m_Cache.skin->bonesPerVertex);
    // Without influences for every vertex of the held data the surface is sampled unskinned.
    if (m_Cache.skin != nullptr && m_Cache.influences == nullptr)
    {
        SkinMeshInfo::Deallocate(m_Cache.skin);
        m_Cache.skin = nullptr;
    }
}

void ShapeModule::ReleaseMeshData()
{
    // Runs before the test for held data, so bone matrices are freed whether or not there is data
    // to release.
    SkinMeshInfo::Deallocate(m_Cache.skin);
    m_Cache.skin = nullptr;
    // Cleared before the release, since it points into the data being given up.
    m_Cache.influences = nullptr;
    if (m_Cache.data == nullptr)
        return;
    m_Cache.data->Release();
    // The null marks the data as released: a repeated call stops early, and AcquireMeshData may
    // take new data.
    m_Cache.data = nullptr;
}

void ShapeModule::MainThreadCleanup()
{
    // Gives up both halves of the cache, first the held data and matrices, then the table and the
    // link to the mesh.
    ReleaseMeshData();
    DropCachedMesh();
}
