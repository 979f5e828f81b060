/*
 * Turns a simulated particle set into vertices, either four-corner quads or one copy of a mesh per
 * particle. PrepareForRenderThreaded comes first: it sorts the particles, lets the modules shape
 * per-particle colour, size and sheet position into temporary arrays, and leaves matrices,
 * billboard axes, normal weights and flags in ParticleSystemTempData. DrawParticles then reads
 * those results, picks one compile-time variant for the whole batch and writes world-space
 * corners. TransformParticleMesh serves mesh particles one at a time, writing positions, normals,
 * colours, texture coordinates and tangents in separate passes over a caller-described vertex
 * layout. The temporary arrays are indexed like the particles, so the particle order must not
 * change between preparation and drawing.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <simde/x86/sse.h>

// Takes ownership of the particle set and of the eight modules, which must have been allocated
// under kMemParticles because they are freed under that label. The struct is const and only local
// copies of its pointers are deleted, so the caller's own pointers keep their old values and must
// not be used afterwards.
void DeleteSharedParticleData(ParticleSystemParticles* particles, const ParticleSystemNonIncrementalModules& modules)
{
    ColorModule* color = modules.color;
    ColorBySpeedModule* colorBySpeed = modules.colorBySpeed;
    InitialModule* initial = modules.initial;
    RotationModule* rotation = modules.rotation;
    RotationBySpeedModule* rotationBySpeed = modules.rotationBySpeed;
    SizeModule* size = modules.size;
    SizeBySpeedModule* sizeBySpeed = modules.sizeBySpeed;
    UVModule* uv = modules.uv;
    ORVANE_DELETE(color, kMemParticles);
    ORVANE_DELETE(colorBySpeed, kMemParticles);
    ORVANE_DELETE(initial, kMemParticles);
    ORVANE_DELETE(rotation, kMemParticles);
    ORVANE_DELETE(rotationBySpeed, kMemParticles);
    ORVANE_DELETE(size, kMemParticles);
    ORVANE_DELETE(sizeBySpeed, kMemParticles);
    ORVANE_DELETE(uv, kMemParticles);
    ORVANE_DELETE(particles, kMemParticles);
}

// ---- per-particle temporary data -------------------------------------------------------

ParticleSystemParticlesTempData::ParticleSystemParticlesTempData(size_t count, bool needsSheetIndex)
    : particleCount(count)
{
    // With no particles nothing is allocated, and the destructor skips the free for a null block.
    if (count == 0)
        return;
    // All arrays hold 4-byte elements, so one block serves them back to back. For 10 particles
    // with a sheet index it is 120 bytes: colours at 0, sizes at 40, sheet positions at 80. The
    // 16-byte alignment therefore holds for the colours, and for the other arrays only when their
    // offset happens to be a multiple of 16.
    const size_t arrays = needsSheetIndex ? 3 : 2;
    m_Block = ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, count * 4 * arrays, 16);
    auto* bytes = static_cast<uint8_t*>(m_Block);
    color = reinterpret_cast<ColorRGBA32*>(bytes);
    size = reinterpret_cast<float*>(bytes + count * 4);
    // Whether this pointer is set is what later tells PrepareForRenderThreaded that the batch uses
    // a texture sheet.
    if (needsSheetIndex)
        sheetIndex = reinterpret_cast<float*>(bytes + count * 8);
}

// The three array pointers are views into the single block, so this one free ends them all.
ParticleSystemParticlesTempData::~ParticleSystemParticlesTempData()
{
    if (m_Block != nullptr)
        ORVANE_FREE(kMemTempJobAlloc, m_Block);
}

// ---- job-thread preparation ------------------------------------------------------------

namespace
{
constexpr float kDegToRad = 0.0174532924f;
constexpr float kHalfSqrt2 = 0.707106769f;
constexpr float kQuarterPi = 0.785398126f;
// Compared with a length in NormalizedOrZero but with a squared length for stretched quads, where
// it amounts to a speed of about 0.0032.
constexpr float kAxisEpsilon = 0.00001f;

// The sine and cosine of the normals' angle. Renderers mostly share one normal direction, and
// the pair was a twentieth of a frame of small systems: each thread keeps the last angle's pair,
// known by the angle's bits (so -0 and each NaN keep their own results).
struct AngleSinCos
{
    float sine;
    float cosine;
};

AngleSinCos NormalAngleSinCos(float angle)
{
    // Thread-local state needs no lock when several jobs prepare systems at once, and a thread's
    // first call computes whatever the angle is.
    thread_local bool known = false;
    thread_local uint32_t lastBits = 0;
    thread_local AngleSinCos last{0.0f, 1.0f};
    const uint32_t bits = std::bit_cast<uint32_t>(angle);
    // Comparing the floats themselves would miss on every NaN and would take -0 for 0, whose sines
    // differ in sign.
    if (!known || bits != lastBits)
    {
        last = AngleSinCos{std::sin(angle), std::cos(angle)};
        lastBits = bits;
        known = true;
    }
    return last;
}

// Used for axes made by a cross product, which vanish when the two inputs are parallel. A zero
// axis then comes back instead of a division by almost nothing; a NaN length also fails the
// comparison and gives zero.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kAxisEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A corner direction for the normal's bend: a zero offset bends nothing.
Vector3f Direction(const Vector3f& v)
{
    // Unlike NormalizedOrZero this has no minimum length: even a tiny corner offset yields a full
    // unit direction, so small particles get the same normals as large ones. Only an offset whose
    // square is 0 or NaN gives zero.
    const float sq = SqrMagnitude(v);
    return sq > 0.0f ? v / std::sqrt(sq) : Vector3f(0.0f, 0.0f, 0.0f);
}

// True for zero or one value, without reading any element. A NaN differs from everything, itself
// included, so two or more NaN values never count as equal.
bool AllEqual(const dynamic_array<float>& values, size_t count)
{
    for (size_t i = 1; i < count; ++i)
        if (values[i] != values[0])
            return false;
    return true;
}

// Two constants do not qualify: that state draws a random value between them, so particles may
// differ.
bool CurveIsConstant(MinMaxCurve& curve)
{
    return curve.GetMinMaxState() == kCurveStateConstant;
}
} // namespace

// Decides whether one sine and cosine, or one Euler matrix, can stand for the whole batch. The
// module checks are a cheap way out before the arrays are scanned. A false answer only costs
// speed, since each particle is then turned by its own angles; a wrong true would turn all
// particles like the first.
bool ParticlesShareRotation(const ParticleSystemNonIncrementalModules& modules,
                            const ParticleSystemParticles& particles)
{
    if (modules.initial != nullptr && modules.initial->GetEnabled())
    {
        InitialModule& initial = *modules.initial;
        // Index 2 is the rotation within the quad's plane and always counts; the x and y curves
        // matter only with 3D rotation.
        if (!CurveIsConstant(initial.GetRotationCurve(2)))
            return false;
        if (initial.GetRotation3D() &&
            (!CurveIsConstant(initial.GetRotationCurve(0)) || !CurveIsConstant(initial.GetRotationCurve(1))))
            return false;
    }
    // An enabled rotation module answers false at once, even where the particles' angles happen to
    // agree.
    if ((modules.rotation != nullptr && modules.rotation->GetEnabled()) ||
        (modules.rotationBySpeed != nullptr && modules.rotationBySpeed->GetEnabled()))
        return false;
    // The stored angles have the last word, which also covers a set whose initial module is null
    // or disabled. An empty set ends as true, so a reader of the first particle's angle must check
    // the count before.
    const size_t count = particles.array_size();
    if (!AllEqual(particles.rotation[2], count))
        return false;
    if (particles.uses3DRotation && (!AllEqual(particles.rotation[0], count) || !AllEqual(particles.rotation[1], count)))
        return false;
    return true;
}

// Works on the half-open range [from, to), which has to fit both the particle arrays and the
// temporary ones. Disjoint ranges write disjoint elements of the temporary arrays.
void UpdateModulesNonIncremental(const ParticleSystemNonIncrementalModules& modules,
                                 const ParticleSystemParticles& particles, ParticleSystemParticlesTempData& temp,
                                 size_t from, size_t to)
{
    // The look of each particle: its own colour and size shaped by the colour and size
    // modules, and the sheet position of the texture-sheet module (0 while it is off). The
    // particles themselves stay as they are.
    for (size_t i = from; i < to; ++i)
    {
        // The copies must come before the modules, which receive these same arrays and work on
        // what they hold.
        temp.color[i] = particles.color[i];
        temp.size[i] = particles.size[i];
    }
    if (modules.color != nullptr && modules.color->GetEnabled())
        modules.color->Update(particles, temp.color, from, to);
    // Runs second on the same array, so it starts from the colour module's result; the two size
    // modules are chained in the same way.
    if (modules.colorBySpeed != nullptr && modules.colorBySpeed->GetEnabled())
        modules.colorBySpeed->Update(particles, temp.color, from, to);
    if (modules.size != nullptr && modules.size->GetEnabled())
        modules.size->Update(particles, temp.size, from, to);
    if (modules.sizeBySpeed != nullptr && modules.sizeBySpeed->GetEnabled())
        modules.sizeBySpeed->Update(particles, temp.size, from, to);
    if (temp.sheetIndex == nullptr)
        return;
    // The constructor writes nothing into its block, so without the fill a disabled module would
    // leave arbitrary sheet positions.
    if (modules.uv != nullptr && modules.uv->GetEnabled())
        modules.uv->Update(particles, temp.sheetIndex, from, to);
    else
        std::fill(temp.sheetIndex + from, temp.sheetIndex + to, 0.0f);
}

// The caller supplies worldToCamera, particleToWorld and the world-space camera velocity in temp;
// the rest of what DrawParticles needs is derived here. It runs once per filled temp, because the
// camera velocity is converted in place and a second run would turn it again.
void PrepareForRenderThreaded(const ParticleSystemNonIncrementalModules& modules,
                              ParticleSystemParticlesTempData& particlesTemp, ParticleSystemParticles& particles,
                              ParticleSystemTempData& temp, const ParticleSystemRendererData& rendererData)
{
    // Comes first because both the sort and the depth-based size limits of the quads need
    // particles in camera space.
    MultiplyMatrices3x4(temp.worldToCamera, temp.particleToWorld, temp.particleToCamera);
    // A matrix without an inverse falls back to identity, so the sort and the quad basis still get
    // a defined matrix.
    if (!InvertMatrix4x4_General3D(temp.worldToCamera.GetPtr(), temp.cameraToWorld.GetPtr()))
        temp.cameraToWorld.SetIdentity();
    // Stretched quads subtract this from particle velocities that are already in camera space, so
    // it has to be in the same space.
    temp.cameraVelocity = temp.worldToCamera.MultiplyVector3(temp.cameraVelocity);

    // Sorting has to precede the module update: the temporary arrays are filled by particle index,
    // and a later reorder would give particles each other's colours and sizes.
    if (rendererData.m_SortMode != kParticleSortModeNone)
        Sort(temp.particleToCamera, temp.cameraToWorld, particles, rendererData.m_SortMode);

    // The temporary arrays may have been sized for a different count than the set has now; the
    // smaller one keeps both in range. WriteQuads applies the same limit.
    const size_t count = std::min(particles.array_size(), particlesTemp.particleCount);
    UpdateModulesNonIncremental(modules, particles, particlesTemp, 0, count);

    // At least one tile each way, so the divisions below are defined. A sheet of 4 by 2 gives 8
    // frames and tile sizes 0.25 and 0.5. The rows come from GetTilesY because numTilesY also
    // carries the sheet flag bit.
    const int tilesX = std::max<int>(temp.numTilesX, 1);
    const int tilesY = std::max<int>(temp.GetTilesY(), 1);
    temp.numFrames = static_cast<float>(tilesX * tilesY);
    temp.invTilesX = 1.0f / static_cast<float>(tilesX);
    temp.invTilesY = 1.0f / static_cast<float>(tilesY);

    // The axes for flat quads are world directions expressed in camera space, since WriteQuads
    // takes its offsets back to world through a camera-to-world basis. These two make a horizontal
    // billboard lie in the world's xz plane.
    const Matrix3x3f view(temp.worldToCamera);
    temp.billboardAxisU = view.MultiplyVector3(Vector3f(-1.0f, 0.0f, 0.0f));
    temp.billboardAxisV = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const int mode = rendererData.m_RenderMode;
    if (mode == kParticleSystemRenderModeVerticalBillboard)
    {
        // A vertical billboard keeps the world's up as one axis and takes the other from the
        // camera's up crossed with the world's z as the camera sees it. When those are parallel
        // that axis becomes zero and the quad shrinks to a line instead of turning non-finite.
        temp.billboardAxisV = view.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        temp.billboardAxisU =
            NormalizedOrZero(Cross(Vector3f(0.0f, 1.0f, 0.0f), view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f))));
    }

    // The flag shares a field with the row count, so only its bit may change. It is cleared as
    // well as set, so a value left in temp cannot claim a sheet array that is null.
    if (particlesTemp.sheetIndex != nullptr)
        temp.numTilesY = static_cast<uint16_t>(temp.numTilesY | ParticleSystemTempData::kHasSheetIndexBit);
    else
        temp.numTilesY = static_cast<uint16_t>(temp.numTilesY & ~ParticleSystemTempData::kHasSheetIndexBit);

    // The normal direction runs from 0 to 1 over a quarter turn. At 0 the corners' outward
    // directions have full weight and the facing direction none; at 1 the cosine is practically 0
    // and every normal is the facing direction.
    const AngleSinCos angle = NormalAngleSinCos(rendererData.m_NormalDirection * 90.0f * kDegToRad);
    temp.normalBend = angle.cosine;
    const bool flat =
        mode == kParticleSystemRenderModeHorizontalBillboard || mode == kParticleSystemRenderModeVerticalBillboard;
    // Camera-facing billboards bend less than the flat, stretched and mesh modes. With a normal
    // direction of 0.5 the cosine 0.707 becomes a bend of 0.5, while the facing part keeps its
    // weight of 0.707.
    if (!flat && mode != kParticleSystemRenderModeStretch && mode != kParticleSystemRenderModeMesh)
        temp.normalBend *= kHalfSqrt2;
    // Flat quads face along the normal of their own plane, the others along the camera's z axis.
    // Both are in camera space at this point and go to world below, as the vertices' normals are
    // in world space.
    const Vector3f facing =
        flat ? NormalizedOrZero(Cross(temp.billboardAxisU, temp.billboardAxisV)) : Vector3f(0.0f, 0.0f, 1.0f);
    temp.normalFacing = angle.sine * Matrix3x3f(temp.cameraToWorld).MultiplyVector3(facing);

    // DrawParticles picks its shared-rotation variants from this, so angles changed after this
    // point would be missed.
    temp.sameRotation = ParticlesShareRotation(modules, particles);
}

// ---- billboard-like vertices -----------------------------------------------------------

namespace
{
// Used as a template argument, so the choice of quad costs nothing inside the particle loop.
enum QuadKind
{
    kQuadBillboard,
    kQuadFlat, // horizontal and vertical billboards
    kQuadStretch,
};

// What stays the same for every quad of a batch. It holds references to the arguments of
// DrawParticles and must not outlive that call. It is filled by position there, so the order of
// the fields matters.
struct QuadContext
{
    const ParticleSystemTempData& temp;
    const ParticleSystemRendererData& data;
    const ParticleSystemParticles& particles;
    const ParticleSystemParticlesTempData& look;
    // Takes corner offsets to world space, particle scale included. It is the camera's rotation
    // unless a billboard asks for world or local alignment.
    Matrix3x3f basis;
    Matrix3x3f cameraToWorld3;
    // Turns particle velocities into camera space for stretched quads.
    Matrix3x3f particleToCamera3;
    // The first particle's rotation, for particles that share it.
    float sharedSin = 0.0f, sharedCos = 1.0f;
    // Filled only when the particles share their rotation and use 3D angles.
    Matrix3x3f sharedEuler;
    // Whether corner directions reach the normals: not when the normals face the camera whole
    // (a normal direction of 1, whose bend weight is cos 90 degrees, 0 but for rounding).
    bool bends = true;
};

// Writes the current frame's corners to the texture coordinates and packs the following frame's
// corners and the blend weight into the tangent, so both frames travel in one vertex.
void WriteTexcoords(const QuadContext& q, size_t i, ParticleSystemVertex* v)
{
    // The corner order is top left, top right, bottom right, bottom left, with v = 1 at the top.
    // The corner positions in WriteQuads follow the same order.
    static const float kWhole[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (!q.temp.HasSheetIndex() || q.look.sheetIndex == nullptr)
    {
        // Without a sheet both frames are the whole texture and the blend is 0.
        for (int k = 0; k < 4; ++k)
        {
            v[k].texcoord0 = Vector2f(kWhole[k][0], kWhole[k][1]);
            v[k].tangent[0] = kWhole[k][0];
            v[k].tangent[1] = kWhole[k][1];
            v[k].tangent[2] = 0.0f;
            v[k].tangent[3] = 0.0f;
        }
        return;
    }
    // The sheet position is a fraction of the whole sheet: 0.3 of 8 frames is 2.4, so frame 2 with
    // a blend of 0.4 towards frame 3.
    const float scaled = q.look.sheetIndex[i] * q.temp.numFrames;
    // A negative or non-finite index would make the conversion undefined: it reads as frame 0.
    const float clamped = scaled >= 0.0f && scaled < 4294967040.0f ? scaled : 0.0f;
    const auto frame = static_cast<uint32_t>(clamped);
    const float blend = clamped - static_cast<float>(frame);
    // Guards the row division below in the same way as the preparation guards its own.
    const uint32_t tilesX = std::max<uint32_t>(q.temp.numTilesX, 1);
    auto corners = [&](uint32_t f, float out[4][2])
    {
        // Frames run left to right and then down from the top row. In a sheet of 4 by 2, frame 5
        // is row 1, column 1, which gives u from 0.25 to 0.5 and v from 0.5 at the top to 0 at the
        // bottom.
        const uint32_t row = f / tilesX;
        const uint32_t column = f - row * tilesX;
        const float u0 = static_cast<float>(column) * q.temp.invTilesX;
        const float u1 = static_cast<float>(column + 1) * q.temp.invTilesX;
        const float v0 = 1.0f - static_cast<float>(row) * q.temp.invTilesY;
        const float v1 = 1.0f - static_cast<float>(row + 1) * q.temp.invTilesY;
        const float c[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        std::memcpy(out, c, sizeof(c));
    };
    float current[4][2], next[4][2];
    corners(frame, current);
    corners(frame + 1, next);
    for (int k = 0; k < 4; ++k)
    {
        v[k].texcoord0 = Vector2f(current[k][0], current[k][1]);
        v[k].tangent[0] = next[k][0];
        v[k].tangent[1] = next[k][1];
        v[k].tangent[2] = blend;
        v[k].tangent[3] = 0.0f;
    }
}

// The 2D rotation of the quad: by -theta about the view axis, as the corner formulas turn it.
Matrix3x3f Rotation2D(float s, float c)
{
    // With an angle of 90 degrees (s = 1, c = 0) the corner (-h, h) goes to (h, h), a clockwise
    // turn with y up. This must agree with the offsets P and Q of the direct path in WriteQuads,
    // or quads with and without a pivot would spin in opposite senses.
    Matrix3x3f r;
    r.SetBasis(Vector3f(c, -s, 0.0f), Vector3f(s, c, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    return r;
}

// The corners c + P, c + Q, c - P, c - Q with their normals, colour and texture coordinates:
// the same values the general path below writes for corner offsets P, Q, -P, -Q.
[[gnu::always_inline]] inline void WriteOppositeCorners(const QuadContext& q, size_t i, const Vector3f& c, const Vector3f& P,
                                 const Vector3f& Q, ParticleSystemVertex* v)
{
    const ParticleSystemTempData& t = q.temp;
    const ColorRGBA32 color = q.look.color[i];
    v[0].position = c + P;
    v[1].position = c + Q;
    v[2].position = c + -P;
    v[3].position = c + -Q;
    if (q.bends)
    {
        // The bend of -P is the negated bend of P, so subtracting it below serves the opposite
        // corner and two square roots do for four normals.
        const Vector3f bentP = t.normalBend * Direction(P), bentQ = t.normalBend * Direction(Q);
        v[0].normal = bentP + t.normalFacing;
        v[1].normal = bentQ + t.normalFacing;
        v[2].normal = t.normalFacing - bentP;
        v[3].normal = t.normalFacing - bentQ;
    }
    else
        for (int n = 0; n < 4; ++n)
            v[n].normal = t.normalFacing;
    for (int n = 0; n < 4; ++n)
        v[n].color = color;
    WriteTexcoords(q, i, v);
}

// Each variant is a function of its own: folded into one caller, the variants together grow
// it past the size at which the compiler stops inlining the small vector products inside.
template<QuadKind kind, bool pivot, bool rotation3D, bool same>
[[gnu::noinline]] void WriteQuads(const QuadContext& q, ParticleSystemVertex* out)
{
    const ParticleSystemTempData& t = q.temp;
    const ParticleSystemParticles& ps = q.particles;
    // Particle i owns vertices 4i to 4i + 3, so the output needs room for four vertices for each
    // particle counted here.
    const size_t count = std::min(ps.array_size(), q.look.particleCount);
    const Vector3f pv = q.data.m_Pivot;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemVertex* v = out + i * 4;
        const Vector3f& p = ps.position[i];
        const Vector3f c = t.particleToWorld.MultiplyPoint3(p);
        // The camera-space depth is needed only for the size limits below.
        const float z = t.particleToCamera.MultiplyPoint3(p).z;
        const float s = q.look.size[i];
        // Both limits are straight lines in depth, and a negative result switches the limit off.
        // With slope -0.01, offset 0 and z = -20 the minimum is 0.2, so a particle of size 0.1 is
        // drawn at 0.2.
        const float minL = t.minSizeSlope * z + t.minSizeOffset;
        const float sized = minL >= 0.0f ? std::max(s, minL) : s;
        const float maxL = t.maxSizeSlope * z + t.maxSizeOffset;
        // From here h is half the limited size. The maximum is applied last and wins over a larger
        // minimum. The unlimited size s stays in use for pivot shifts and the stretch length.
        float h = sized * 0.5f;
        if (maxL >= 0.0f)
            h = std::min(h, maxL * 0.5f);

        Vector3f k[4];         // corner offsets from the centre, for the normals
        Vector3f positions[4]; // where the corners end up
        if constexpr (kind == kQuadBillboard)
        {
            float sn = 0.0f, cs = 1.0f;
            Matrix3x3f euler;
            if constexpr (rotation3D)
            {
                // The angles are negated so that 3D rotation turns in the same sense as
                // Rotation2D, which turns by minus theta.
                if constexpr (same)
                    euler = q.sharedEuler;
                else
                    EulerToMatrix(Vector3f(-ps.rotation[0][i], -ps.rotation[1][i], -ps.rotation[2][i]), euler);
            }
            else if constexpr (same)
            {
                sn = q.sharedSin;
                cs = q.sharedCos;
            }
            else
            {
                sn = std::sin(ps.rotation[2][i]);
                cs = std::cos(ps.rotation[2][i]);
            }
            if constexpr (!pivot && !rotation3D)
            {
                // Two offsets make the four corners; they go straight to the vertices, since a
                // round trip through the corner arrays costs more than the arithmetic here.
                const Vector3f P = q.basis.MultiplyVector3(Vector3f(h * (sn - cs), h * (sn + cs), 0.0f));
                // At rotation 0, P is (-h, h) and Q is (h, h), the two top corners; their
                // negatives are the bottom right and bottom left, in the order the texture
                // coordinates expect.
                const Vector3f Q = q.basis.MultiplyVector3(Vector3f(h * (sn + cs), h * (cs - sn), 0.0f));
                WriteOppositeCorners(q, i, c, P, Q, v);
                // Normals, colour and texture coordinates are already written, so the common tail
                // of the loop is skipped.
                continue;
            }
            else
            {
                Matrix3x3f r;
                if constexpr (rotation3D)
                    r = euler;
                else
                    r = Rotation2D(sn, cs);
                // The quad is turned in its own plane first and taken to world by the basis
                // second; the other order would spin it about a world axis.
                const Matrix3x3f br = q.basis * r;
                // The pivot is measured in particle sizes and added before the rotation, so the
                // quad swings around the particle's position. With a pivot x of 0.5 and size 2 the
                // shift is 1, which puts an unrotated, unlimited quad's left edge on the particle.
                const Vector3f shift = pivot ? Vector3f(pv.x * s, -pv.y * s, pv.z * s) : Vector3f(0.0f, 0.0f, 0.0f);
                const float us[4] = {-h, h, h, -h};
                const float vs[4] = {h, h, -h, -h};
                for (int n = 0; n < 4; ++n)
                {
                    // These offsets leave the pivot out: normals bend away from the quad's own
                    // centre, wherever the pivot moves it.
                    k[n] = br.MultiplyVector3(Vector3f(us[n], vs[n], 0.0f));
                    positions[n] = c + br.MultiplyVector3(shift + Vector3f(us[n], vs[n], 0.0f));
                }
            }
        }
        else if constexpr (kind == kQuadFlat)
        {
            const float rot = ps.rotation[2][i];
            const float theta = rot + kQuarterPi;
            // The shared pair already includes the quarter-pi offset, which DrawParticles adds for
            // the flat modes.
            const float cs = same ? q.sharedCos : std::cos(theta);
            const float sn = same ? q.sharedSin : std::sin(theta);
            // One corner lies at angle theta and the next a quarter turn on, both at distance h
            // from the centre. With perpendicular unit axes and no scaling, a flat quad of size 2
            // thus has sides of about 1.41, where a camera-facing one has sides of 2.
            const Vector3f U = h * (cs * t.billboardAxisU + sn * t.billboardAxisV);
            const Vector3f W = h * (cs * t.billboardAxisV - sn * t.billboardAxisU);
            k[0] = q.basis.MultiplyVector3(U);
            k[1] = q.basis.MultiplyVector3(W);
            k[2] = -k[0];
            k[3] = -k[1];
            Vector3f shift(0.0f, 0.0f, 0.0f);
            if constexpr (pivot)
            {
                // The pivot turns with the quad: at rotation 0 it is the axes' pivot scaled by
                // cos and sin of a quarter turn's half, like the unrotated corners.
                const float a = kHalfSqrt2 * pv.x * s, b = kHalfSqrt2 * pv.y * s;
                // Computed for each particle even when the rotation is shared, because the shared
                // pair belongs to the angle with the quarter pi added and the pivot needs the
                // plain one.
                const float rc = std::cos(rot), rs = std::sin(rot);
                const Vector3f inPlane =
                    (a * rc - b * rs) * t.billboardAxisU + (a * rs + b * rc) * t.billboardAxisV;
                // The in-plane part follows the quad's axes, but the pivot's z moves it along the
                // camera's z axis.
                shift = q.basis.MultiplyVector3(inPlane + Vector3f(0.0f, 0.0f, pv.z * s));
            }
            for (int n = 0; n < 4; ++n)
                positions[n] = c + shift + k[n];
        }
        else // stretched
        {
            // Both velocity parts count, so motion added by animation stretches the quad as well.
            const Vector3f vel = ps.velocity[i] + ps.animatedVelocity[i];
            const Vector3f vc = q.particleToCamera3.MultiplyVector3(vel) - q.data.m_CameraVelocityScale * t.cameraVelocity;
            const float sq = SqrMagnitude(vc);
            // A nearly still particle has no usable direction. The inverse speed of 0 drops the
            // size-based length, and only the tiny velocity-based part remains.
            const float inv = sq > kAxisEpsilon ? 1.0f / std::sqrt(sq) : 0.0f;
            // The factor multiplies the velocity, so the streak's length is velocity scale times
            // speed plus length scale times size. With speed 4, scales 0.1 and 2 and size 1 it is
            // 0.1 + 2 / 4 = 0.6, and 0.6 times 4 gives 2.4, which is 0.4 + 2.
            const float f = q.data.m_VelocityScale + q.data.m_LengthScale * s * inv;
            const Vector3f head = t.worldToCamera.MultiplyPoint3(c);
            const Vector3f tail = head - f * vc;
            // The camera sits at the origin here, so this is the normal of the plane through the
            // camera and the streak. Its x and y give the width direction on screen. A streak
            // pointing straight at the camera has none: the width becomes 0 and nothing is divided
            // by zero.
            const Vector3f across = Cross(tail, head);
            const float len2 = across.x * across.x + across.y * across.y;
            const Vector2f w = len2 > 0.0f ? Vector2f(across.x, across.y) / std::sqrt(len2) : Vector2f(0.0f, 0.0f);
            const Vector3f o = q.basis.MultiplyVector3(Vector3f(h * w.x, h * w.y, 0.0f));
            const Vector3f tailWorld = t.cameraToWorld.MultiplyPoint3(tail);
            Vector3f shift(0.0f, 0.0f, 0.0f);
            if constexpr (pivot)
            {
                // The pivot's x goes along the width, its y along the motion as seen on screen and
                // its z along the camera's depth. Without motion across the screen the y part has
                // no effect.
                const float dl2 = vc.x * vc.x + vc.y * vc.y;
                const Vector2f d = dl2 > 0.0f ? Vector2f(vc.x, vc.y) / std::sqrt(dl2) : Vector2f(0.0f, 0.0f);
                shift = q.basis.MultiplyVector3(Vector3f(pv.x * s * w.x + pv.y * s * d.x, pv.x * s * w.y + pv.y * s * d.y,
                                                         pv.z * s));
            }
            // Head and tail corners on one side share an offset, so the normals bend across the
            // streak and not along it.
            k[0] = o;
            k[1] = o;
            k[2] = -o;
            k[3] = -o;
            // The order is head, tail, tail, head, which lays the texture's u along the streak
            // from 0 at the particle to 1 at the tail.
            positions[0] = c + o + shift;
            positions[1] = tailWorld + o + shift;
            positions[2] = tailWorld - o + shift;
            positions[3] = c - o + shift;
        }

        const ColorRGBA32 color = q.look.color[i];
        // Opposite corners have opposite offsets: two directions serve all four.
        Vector3f bent[2] = {t.normalFacing, t.normalFacing};
        // Only k[0] and k[1] are read. Every kind of quad must therefore keep k[2] = -k[0] and
        // k[3] = -k[1], or two of the normals would bend the wrong way.
        if (q.bends)
            for (int n = 0; n < 2; ++n)
                bent[n] = t.normalBend * Direction(k[n]);
        for (int n = 0; n < 4; ++n)
        {
            v[n].position = positions[n];
            v[n].normal = !q.bends ? t.normalFacing : n < 2 ? bent[n] + t.normalFacing : t.normalFacing - bent[n - 2];
            v[n].color = color;
        }
        WriteTexcoords(q, i, v);
    }
}

template<QuadKind kind, bool pivot, bool rotation3D>
void WriteQuadsShared(const QuadContext& q, ParticleSystemVertex* out)
{
    // Turns the batch-wide flag into a template argument, so that billboards and flat quads can
    // take the precomputed sine and cosine without testing for it at each particle.
    if (q.temp.sameRotation)
        WriteQuads<kind, pivot, rotation3D, true>(q, out);
    else
        WriteQuads<kind, pivot, rotation3D, false>(q, out);
}

template<QuadKind kind, bool pivot>
void WriteQuadsRotation(const QuadContext& q, ParticleSystemVertex* out)
{
    // Only camera-facing billboards honour the x and y angles; flat quads use the z angle alone
    // and stretched ones no angle at all.
    if (kind == kQuadBillboard && q.particles.uses3DRotation)
        WriteQuadsShared<kind, pivot, true>(q, out);
    else
        WriteQuadsShared<kind, pivot, false>(q, out);
}

template<QuadKind kind>
void WriteQuadsPivot(const QuadContext& q, ParticleSystemVertex* out)
{
    // The squared length is tested, so a pivot shorter than about 0.0032 counts as none and takes
    // the cheaper path.
    if (SqrMagnitude(q.data.m_Pivot) > 0.00001f)
        WriteQuadsRotation<kind, true>(q, out);
    else
        WriteQuadsRotation<kind, false>(q, out);
}
} // namespace

// Needs a temp that PrepareForRenderThreaded has filled for these same particles, since axes,
// normal weights and the shared-rotation flag come from there. The vertices must have room for
// four per particle.
void DrawParticles(const ParticleSystemTempData& temp, const ParticleSystemRendererData& rendererData,
                   const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& particlesTemp,
                   ParticleSystemVertex* vertices)
{
    // Also guards the read of the first particle's angles further down, as the shared-rotation
    // flag can be true for an empty set.
    if (particles.array_size() == 0 || particlesTemp.particleCount == 0 || vertices == nullptr)
        return;
    const int mode = rendererData.m_RenderMode;
    // The initialisers follow the field order of QuadContext. The last one compares with 1e-6
    // because the cosine of 90 degrees in floats is a small remainder and not exactly 0.
    QuadContext q{temp, rendererData, particles, particlesTemp, Matrix3x3f(), Matrix3x3f(temp.cameraToWorld),
                  Matrix3x3f(temp.particleToCamera), 0.0f, 1.0f, Matrix3x3f(), std::fabs(temp.normalBend) > 1e-6f};
    q.basis = q.cameraToWorld3;
    // World and local alignment apply to billboards and to modes numbered above the mesh mode.
    // Flat and stretched quads compute their offsets in camera space, so they must keep the camera
    // basis.
    if (mode == kParticleSystemRenderModeBillboard || mode > kParticleSystemRenderModeMesh)
    {
        if (rendererData.m_RenderAlignment == kParticleRenderSpaceWorld)
            q.basis.SetIdentity();
        else if (rendererData.m_RenderAlignment == kParticleRenderSpaceLocal)
            q.basis = temp.systemRotation;
    }
    // Scaling follows the choice of basis, which would otherwise overwrite it. The scale goes in
    // with y and z exchanged: (1, 2, 3) is passed as (1, 3, 2).
    q.basis.Scale(Vector3f(temp.particleScale.x, temp.particleScale.z, temp.particleScale.y));

    if (temp.sameRotation)
    {
        // The first particle's angles stand for all. The added quarter pi for flat quads has to
        // match the theta that WriteQuads uses when the rotation is not shared.
        const float theta = particles.rotation[2][0];
        const float angle = mode == kParticleSystemRenderModeHorizontalBillboard ||
                                    mode == kParticleSystemRenderModeVerticalBillboard
                                ? theta + kQuarterPi
                                : theta;
        q.sharedSin = std::sin(angle);
        q.sharedCos = std::cos(angle);
        if (particles.uses3DRotation)
            EulerToMatrix(Vector3f(-particles.rotation[0][0], -particles.rotation[1][0], -particles.rotation[2][0]),
                          q.sharedEuler);
    }

    switch (mode)
    {
    case kParticleSystemRenderModeStretch:
        WriteQuadsPivot<kQuadStretch>(q, vertices);
        break;
    case kParticleSystemRenderModeHorizontalBillboard:
    case kParticleSystemRenderModeVerticalBillboard:
        WriteQuadsPivot<kQuadFlat>(q, vertices);
        break;
    // Any mode without a case of its own is drawn as a camera-facing billboard.
    default:
        WriteQuadsPivot<kQuadBillboard>(q, vertices);
        break;
    }
}

// ---- mesh particles --------------------------------------------------------------------

namespace
{
// Reads up to `want` components of a vertex channel as floats; false when the mesh lacks it.
bool ReadChannel(const SharedMeshData& mesh, ShaderChannel channel, uint32_t vertex, float* out, int want)
{
    // When the channel is missing, out is left untouched, so a caller's defaults survive.
    const uint8_t* element = mesh.GetChannelPointer(channel, vertex);
    if (element == nullptr)
        return false;
    const ChannelInfo& info = mesh.GetVertexData().GetChannel(channel);
    // Never reads more components than the mesh stores, nor writes more than the caller asked for.
    const int have = std::min<int>(info.dimension, want);
    if (info.format == kChannelFormatFloat)
        std::memcpy(out, element, size_t(have) * 4);
    else
    {
        const uint32_t size = GetChannelFormatSize(info.format);
        for (int c = 0; c < have; ++c)
            out[c] = ReadVertexComponentAsFloat(element + size_t(c) * size, info.format);
    }
    // Components the channel lacks become 0 and replace whatever default the caller had there: a
    // two-component normal read over the fallback (0, 0, 1) ends with z = 0.
    for (int c = have; c < want; ++c)
        out[c] = 0.0f;
    return true;
}

ColorRGBA32 ReadColor(const SharedMeshData& mesh, uint32_t vertex)
{
    const uint8_t* element = mesh.GetChannelPointer(kShaderChannelColor, vertex);
    // White leaves the particle's own colour unchanged when Tint combines the two.
    if (element == nullptr)
        return ColorRGBA32(255, 255, 255, 255);
    const ChannelInfo& info = mesh.GetVertexData().GetChannel(kShaderChannelColor);
    if (info.format == kChannelFormatColor && info.dimension == 4)
    {
        ColorRGBA32 c;
        std::memcpy(&c, element, 4);
        return c;
    }
    // The read asks for no more components than exist, because ReadChannel would fill the rest
    // with 0. A colour of three components thus keeps an alpha of 1, which becomes 255.
    float f[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ReadChannel(mesh, kShaderChannelColor, vertex, f, std::min<int>(info.dimension, 4));
    // Clamps first and then rounds to the nearest byte: 0.5 gives 128, and 2.0 gives 255 instead
    // of wrapping.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(f[0]), byte(f[1]), byte(f[2]), byte(f[3]));
}

// One vertex channel of a mesh: floats of at least the wanted size are copied straight, other
// formats converted; a missing channel leaves the caller's default.
class MeshChannelReader
{
public:
    MeshChannelReader() = default;
    MeshChannelReader(const SharedMeshData& mesh, ShaderChannel channel, int want)
        : m_Mesh(&mesh), m_Channel(channel), m_Want(want)
    {
        // Base pointer and stride are fetched once for the whole loop. They point into the mesh's
        // data, so the reader must not outlive it.
        m_Base = mesh.GetChannelPointer(channel, 0);
        m_Stride = mesh.GetChannelStride(channel);
        const ChannelInfo& info = mesh.GetVertexData().GetChannel(channel);
        // Requiring at least the wanted number of floats is what keeps the straight copies inside
        // the vertex element.
        m_Direct = m_Base != nullptr && info.format == kChannelFormatFloat && info.dimension >= want;
    }
    // Three floats in place: the vertex's value as a vector, else the fallback.
    Vector3f Read3(uint32_t vertex, const Vector3f& fallback) const
    {
        // The straight copy takes three floats whatever size was asked for, so a reader used here
        // must have been made with want = 3 or more.
        Vector3f value = fallback;
        if (m_Direct)
            std::memcpy(&value, m_Base + size_t(vertex) * m_Stride, sizeof(Vector3f));
        else if (m_Base != nullptr)
        {
            float f[3] = {fallback.x, fallback.y, fallback.z};
            ReadChannel(*m_Mesh, m_Channel, vertex, f, 3);
            value = Vector3f(f[0], f[1], f[2]);
        }
        return value;
    }
    // Floats of the needed size in place: Element(vertex) holds the value as it stands.
    bool Direct() const { return m_Direct; }
    // Valid only while Direct() is true; for a missing channel the base is null.
    const uint8_t* Element(uint32_t vertex) const { return m_Base + size_t(vertex) * m_Stride; }
    // Fills exactly the wanted number of floats, or none when the channel is missing, so callers
    // preset out with their defaults.
    void Read(uint32_t vertex, float* out) const
    {
        if (m_Base == nullptr)
            return;
        if (m_Direct)
            std::memcpy(out, m_Base + size_t(vertex) * m_Stride, size_t(m_Want) * 4);
        else
            ReadChannel(*m_Mesh, m_Channel, vertex, out, m_Want);
    }

private:
    const SharedMeshData* m_Mesh = nullptr;
    ShaderChannel m_Channel = kShaderChannelVertex;
    int m_Want = 0;
    const uint8_t* m_Base = nullptr;
    uint32_t m_Stride = 0;
    bool m_Direct = false;
};

// Multiplies two bytes as fractions without a division. The + 1 makes 255 neutral: 256 times p
// shifted by 8 is p. A mesh value of 127 with a particle value of 200 gives 128 * 200 / 256 = 100,
// and a mesh value of 0 always gives 0.
uint8_t Tint(uint8_t mesh, uint8_t particle)
{
    return static_cast<uint8_t>(((uint32_t(mesh) + 1u) * uint32_t(particle)) >> 8);
}

// Vertices of floats in place through a 3 x 3 block and an offset, one vector per vertex: the
// lanes are the result's x, y and z, each the sum of the columns times the vertex's x, y and z
// in the order MultiplyPoint3 and MultiplyVector3 add them, so each lane has the scalar
// product's bits. A point gets `added` onto the vertex first (the pivot) and `offset` onto the
// product; a direction neither (adding zeros would turn a -0 into +0).
template<bool point>
void TurnDirectVertices(const MeshChannelReader& in, uint32_t count, const float* column0, const float* column1,
                        const float* column2, const Vector3f& added, const Vector3f& offset, uint8_t* out,
                        uint32_t outStride)
{
    // Each register holds one matrix column with a fourth lane of 0, so the unused lane never
    // affects x, y or z.
    const simde__m128 c0 = simde_mm_setr_ps(column0[0], column0[1], column0[2], 0.0f);
    const simde__m128 c1 = simde_mm_setr_ps(column1[0], column1[1], column1[2], 0.0f);
    const simde__m128 c2 = simde_mm_setr_ps(column2[0], column2[1], column2[2], 0.0f);
    const simde__m128 c3 = simde_mm_setr_ps(offset.x, offset.y, offset.z, 0.0f);
    const simde__m128 a = simde_mm_setr_ps(added.x, added.y, added.z, 0.0f);
    const simde__m128 zero = simde_mm_setzero_ps();
    for (uint32_t m = 0; m < count; ++m)
    {
        // The channel must be Direct(), since three floats are read in place here.
        const uint8_t* e = in.Element(m);
        // z is loaded on its own because a load of four floats would read past the vertex's third,
        // and at the last vertex possibly past the buffer.
        float z;
        std::memcpy(&z, e + 8, sizeof(z));
        const simde__m128 xy = simde_mm_loadl_pi(zero, reinterpret_cast<const simde__m64*>(e));
        simde__m128 v = simde_mm_movelh_ps(xy, simde_mm_set_ss(z));
        if constexpr (point)
            v = simde_mm_add_ps(v, a);
        const simde__m128 x4 = simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(0, 0, 0, 0));
        const simde__m128 y4 = simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(1, 1, 1, 1));
        const simde__m128 z4 = simde_mm_shuffle_ps(v, v, SIMDE_MM_SHUFFLE(2, 2, 2, 2));
        simde__m128 r = simde_mm_add_ps(simde_mm_add_ps(simde_mm_mul_ps(c0, x4), simde_mm_mul_ps(c1, y4)),
                                        simde_mm_mul_ps(c2, z4));
        if constexpr (point)
            r = simde_mm_add_ps(r, c3);
        // Exactly 12 bytes are stored, in two steps. Storing the whole register would overwrite
        // the 4 bytes after the vector, which may belong to another channel or the next vertex.
        uint8_t* o = out + size_t(m) * outStride;
        simde_mm_storel_pi(reinterpret_cast<simde__m64*>(o), r);
        const float rz = simde_mm_cvtss_f32(simde_mm_movehl_ps(r, r));
        std::memcpy(o + 8, &rz, sizeof(rz));
    }
}

// The texture coordinate channels of one mesh particle, with the sheet frame's offsets.
template<bool sheet>
void WriteMeshTexCoords(const SharedMeshData& mesh, const ParticleMeshVertexLayout& out, int channels,
                        const ParticleSystemTempData& temp, float column, float row, float blend, uint8_t* output)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    for (int c = 0; c < channels; ++c)
    {
        // Keeps the dimension within the four floats of the local array; a dimension of 0 copies
        // nothing.
        const int dimension = std::clamp<int>(out.texCoordDimension[c], 0, 4);
        const MeshChannelReader uvs(mesh, static_cast<ShaderChannel>(kShaderChannelTexCoord0 + c), dimension);
        for (uint32_t m = 0; m < vertexCount; ++m)
        {
            // Reset for each vertex, because a missing channel leaves the array as it is and the
            // sheet step below changes it.
            float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            uvs.Read(m, uv);
            if constexpr (sheet)
            {
                // Shrinks the mesh's coordinates into the frame's tile, with row 0 at the top of
                // the sheet. In a sheet of 4 by 2, frame 5 is column 1, row 1, and (0.5, 0.5)
                // becomes u = 0.125 + 0.25 = 0.375 and v = 0.25 + 0 = 0.25, the middle of that
                // tile.
                uv[0] = uv[0] * temp.invTilesX + column * temp.invTilesX;
                uv[1] = uv[1] * temp.invTilesY + (1.0f - temp.invTilesY - row * temp.invTilesY);
                // The blend weight replaces the third component, and only where the layout has
                // one.
                if (dimension >= 3)
                    uv[2] = blend;
            }
            std::memcpy(output + size_t(m) * out.stride + out.texCoordOffset[c], uv, size_t(dimension) * 4);
        }
    }
}
} // namespace

template<bool normals, bool tangents, bool sheet>
void TransformParticleMesh(const ParticleMeshData& meshData, size_t particleIndex, const ParticleSystemTempData& temp,
                           const ParticleSystemParticlesTempData& particlesTemp, ColorRGBA32 color,
                           const ParticleMeshVertexLayout& layout, int texCoordCount, const Matrix4x4f& matrix,
                           const Matrix3x3f& rotationMatrix, const Vector3f& pivotOffset, uint8_t* output)
{
    // Writes the whole mesh once for one particle, so the output needs the vertex count times the
    // layout's stride in bytes. The particle index serves only to look up the sheet position;
    // colour and matrices arrive ready for this particle.
    const SharedMeshData& mesh = *meshData.shared;
    const uint32_t vertexCount = mesh.GetVertexCount();
    float column = 0.0f, row = 0.0f, blend = 0.0f;
    if constexpr (sheet)
    {
        // A sheet variant without a sheet array draws frame 0.
        const float index = particlesTemp.sheetIndex != nullptr ? particlesTemp.sheetIndex[particleIndex] : 0.0f;
        const float scaled = index * temp.numFrames;
        // The same range check as in WriteTexcoords, so that the conversion to an integer is
        // defined for negative, huge and NaN values.
        const float clamped = scaled >= 0.0f && scaled < 4294967040.0f ? scaled : 0.0f;
        const auto frame = static_cast<uint32_t>(clamped);
        const uint32_t tilesX = std::max<uint32_t>(temp.numTilesX, 1);
        // A sheet position of 0.7 in 4 by 2 tiles is 5.6: frame 5, so row 1, column 1 and a blend
        // of 0.6.
        const uint32_t r = frame / tilesX;
        row = static_cast<float>(r);
        column = static_cast<float>(frame - r * tilesX);
        blend = clamped - static_cast<float>(frame);
    }
    // Channels stored as floats of the needed size are read in place; others convert.
    const MeshChannelReader positions(mesh, kShaderChannelVertex, 3);
    const MeshChannelReader meshNormals(mesh, kShaderChannelNormal, 3);
    const MeshChannelReader meshTangents(mesh, kShaderChannelTangent, 4);
    const int channels = std::clamp(texCoordCount, 0, 4);
    const uint8_t* colors = mesh.GetChannelPointer(kShaderChannelColor, 0);
    const ChannelInfo& colorInfo = mesh.GetVertexData().GetChannel(kShaderChannelColor);
    // Four-byte colours are by far the simplest to read and are copied directly in the loop; other
    // formats go through ReadColor.
    const bool byteColors = colors != nullptr && colorInfo.format == kChannelFormatColor && colorInfo.dimension == 4;
    const uint32_t colorStride = mesh.GetChannelStride(kShaderChannelColor);
    // With no mesh colours this value serves every vertex: Tint(255, x) is x, so it equals the
    // particle's colour.
    ColorRGBA32 tinted(Tint(255, color.r), Tint(255, color.g), Tint(255, color.b), Tint(255, color.a));
    // Values, not references: the output is written as bytes, which may alias anything reached
    // through a reference, so every vertex would load the matrices and offsets again.
    const Matrix4x4f toWorld = matrix;
    const Matrix3x3f turn = rotationMatrix;
    const Vector3f pivot = pivotOffset;
    const ParticleMeshVertexLayout out = layout;
    // One pass per channel, each a short loop with only its own values live; every vertex's
    // bytes end as one loop over the channels in turn would leave them.
    const float* w = toWorld.GetPtr();
    // The matrix is stored by columns: the three axes start at 0, 4 and 8 and the translation at
    // 12.
    if (positions.Direct())
        TurnDirectVertices<true>(positions, vertexCount, w, w + 4, w + 8, pivot, Vector3f(w[12], w[13], w[14]),
                                 output, out.stride);
    else
        for (uint32_t m = 0; m < vertexCount; ++m)
        {
            // The pivot is added before the matrix, so it turns and scales with the particle, just
            // as in the direct path.
            const Vector3f position = toWorld.MultiplyPoint3(positions.Read3(m, Vector3f(0.0f, 0.0f, 0.0f)) + pivot);
            std::memcpy(output + size_t(m) * out.stride, &position, 12);
        }
    if constexpr (normals)
    {
        // The 3 x 3 matrix is also stored by columns, three floats apart. The results are not
        // normalised, so any scale in the rotation matrix would show in the normals' length.
        const float* t = turn.GetPtr();
        if (meshNormals.Direct())
            TurnDirectVertices<false>(meshNormals, vertexCount, t, t + 3, t + 6, Vector3f(0.0f, 0.0f, 0.0f),
                                      Vector3f(0.0f, 0.0f, 0.0f), output + out.normalOffset, out.stride);
        else
            for (uint32_t m = 0; m < vertexCount; ++m)
            {
                // A mesh without normals gets (0, 0, 1) turned with the particle.
                const Vector3f normal = turn.MultiplyVector3(meshNormals.Read3(m, Vector3f(0.0f, 0.0f, 1.0f)));
                std::memcpy(output + size_t(m) * out.stride + out.normalOffset, &normal, 12);
            }
    }
    for (uint32_t m = 0; m < vertexCount; ++m)
    {
        if (byteColors)
        {
            ColorRGBA32 meshColor;
            std::memcpy(&meshColor, colors + size_t(m) * colorStride, 4);
            tinted = ColorRGBA32(Tint(meshColor.r, color.r), Tint(meshColor.g, color.g), Tint(meshColor.b, color.b),
                                 Tint(meshColor.a, color.a));
        }
        else if (colors != nullptr)
        {
            const ColorRGBA32 meshColor = ReadColor(mesh, m);
            tinted = ColorRGBA32(Tint(meshColor.r, color.r), Tint(meshColor.g, color.g), Tint(meshColor.b, color.b),
                                 Tint(meshColor.a, color.a));
        }
        std::memcpy(output + size_t(m) * out.stride + out.colorOffset, &tinted, 4);
    }
    // The frame's column, row and blend are the same for the whole mesh, so they are worked out
    // once above and passed in.
    if (channels > 0)
        WriteMeshTexCoords<sheet>(mesh, out, channels, temp, column, row, blend, output);
    if constexpr (tangents)
        for (uint32_t m = 0; m < vertexCount; ++m)
        {
            // Stands in for a missing tangent channel, which leaves the array untouched.
            float t[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            meshTangents.Read(m, t);
            const Vector3f turned = turn.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            // Only the direction is turned. The fourth component is the sign of the bitangent by
            // the usual convention and passes through as it is.
            const float tangent[4] = {turned.x, turned.y, turned.z, t[3]};
            std::memcpy(output + size_t(m) * out.stride + out.tangentOffset, tangent, 16);
        }
}

// The template is defined in a source file, so other files can link only to the variants
// instantiated here.
#define ORVANE_PARTICLE_MESH_INSTANCE(N, T, S)                                                                         \
    template void TransformParticleMesh<N, T, S>(const ParticleMeshData&, size_t, const ParticleSystemTempData&,      \
                                                 const ParticleSystemParticlesTempData&, ColorRGBA32,                  \
                                                 const ParticleMeshVertexLayout&, int, const Matrix4x4f&,              \
                                                 const Matrix3x3f&, const Vector3f&, uint8_t*);
// Tangents without normals are left out in both sheet variants; a caller asking for that pair of
// flags would fail to link until a line is added here.
ORVANE_PARTICLE_MESH_INSTANCE(true, true, false)
ORVANE_PARTICLE_MESH_INSTANCE(true, false, false)
ORVANE_PARTICLE_MESH_INSTANCE(false, false, false)
ORVANE_PARTICLE_MESH_INSTANCE(true, true, true)
ORVANE_PARTICLE_MESH_INSTANCE(true, false, true)
ORVANE_PARTICLE_MESH_INSTANCE(false, false, true)
#undef ORVANE_PARTICLE_MESH_INSTANCE
