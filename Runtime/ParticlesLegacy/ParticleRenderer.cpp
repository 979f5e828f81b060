/*
 * Turns a sibling emitter's particle array into view-space quads and draws them in one dynamic
 * vertex buffer chunk. The emitter's frame puts the renderer on the update list. UpdateRenderer
 * then sets visibility and marks the bounds changed, and UpdateTransformInfo computes the box.
 * Render picks the axes and view matrix, sorts if the mode asks for it, has BuildVertices fill the
 * chunk, and draws under an identity view matrix. Texture sheet rectangles are derived data: they
 * are rebuilt from the tile counts on load and whenever a tile count changes, and the quad loops
 * only read them.
 */
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ORVANE_IMPLEMENT_OBJECT(ParticleRenderer, false)

void RegisterClass_ParticleRenderer()
{
    RegisterInitializeClassCallback(ParticleRenderer::kClassID, &ParticleRenderer::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

namespace
{
// Must agree with the layout of ParticleVertex: 12 bytes of position, 12 of normal, 4 of colour
// and 8 of texture coordinate make its 36 bytes.
constexpr uint32_t kLegacyParticleChannelMask = 15; // vertex, normal, colour, first texture coordinate
// Distance from the centre of a unit square to a corner: sqrt(0.5 * 0.5 + 0.5 * 0.5). A rotated
// quad of size s therefore stays within s times this of its centre.
constexpr float kLegacyHalfDiagonal = 0.70710677f;

// A zero or NaN length gives the zero vector instead of a division by it; the quad built from that
// has no width and covers no pixels.
Vector3f LegacyNormalized2D(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? Vector3f(x / length, y / length, 0.0f) : Vector3f::zero;
}
} // namespace

ParticleRenderer::ParticleRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererLegacyParticle, label, mode)
{
    // Hidden until UpdateRenderer finds an emitter with particles.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
    // A count of zero only frees the frame array.
    AllocateUVFrames(0);
}

// These values repeat the member initialisers in the header, and the float ones also the fallbacks
// in Transfer, so a changed default has to be changed in each place.
void ParticleRenderer::Reset()
{
    Super::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kParticleBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
}

// ---- stored form -------------------------------------------------------------------

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    bool oldForm = false;
    if constexpr (TransferFunction::IsReading())
        oldForm = transfer.IsOldVersion(1);
    // Version 1 stored a single tile count, which becomes the horizontal one; yTile and cycles
    // then keep the values they already have.
    if (oldForm)
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(m_UVAnimation, "UV Animation");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values that are not finite take their defaults.
        if (!std::isfinite(m_CameraVelocityScale))
            m_CameraVelocityScale = 0.0f;
        if (!std::isfinite(m_LengthScale))
            m_LengthScale = 2.0f;
        if (!std::isfinite(m_VelocityScale))
            m_VelocityScale = 0.0f;
        if (!std::isfinite(m_MaxParticleSize))
            m_MaxParticleSize = 0.25f;
        if (!std::isfinite(m_UVAnimation.cycles))
            m_UVAnimation.cycles = 1.0f;
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The constant comes first on purpose: std::max returns its first argument when the comparison
    // fails, so a NaN size becomes 0 here.
    m_MaxParticleSize = std::max(0.0f, m_MaxParticleSize);
    m_UVAnimation.xTile = std::max(1, m_UVAnimation.xTile);
    m_UVAnimation.yTile = std::max(1, m_UVAnimation.yTile);
    m_UVAnimation.cycles = std::max(0.0f, m_UVAnimation.cycles);
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The frames are not part of the stored form, so they are built from the loaded tile counts.
    // This also replaces frames given through SetUVFrames.
    GenerateUVFrames();
}

// ---- texture sheet -----------------------------------------------------------------

bool ParticleRenderer::AllocateUVFrames(int count)
{
    // The old array goes first, so every failing path leaves a null pointer and a count of 0
    // together. The quad loops rely on that pairing, as they test only the count. On success the
    // new rectangles are uninitialised and the caller must fill all of them.
    if (m_UVFrames != nullptr)
        ORVANE_FREE(kMemParticles, m_UVFrames);
    m_UVFrames = nullptr;
    m_NumUVFrames = 0;
    if (count <= 0 || static_cast<int64_t>(count) > kMaxUVFrames)
        return false;
    m_UVFrames =
        static_cast<Rectf*>(ORVANE_MALLOC_ALIGNED(kMemParticles, sizeof(Rectf) * static_cast<size_t>(count), 16));
    if (m_UVFrames == nullptr)
        return false;
    m_NumUVFrames = count;
    return true;
}

// Copies count rectangles. A count that is zero, negative or above kMaxUVFrames just drops the
// present frames. The source must not be the array returned by GetUVFrames, because that one is
// freed before the copy.
void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    if (AllocateUVFrames(count))
        std::memcpy(static_cast<void*>(m_UVFrames), frames, sizeof(Rectf) * static_cast<size_t>(count));
}

void ParticleRenderer::GenerateUVFrames()
{
    const int x = std::max(1, m_UVAnimation.xTile);
    const int y = std::max(1, m_UVAnimation.yTile);
    // Multiplied in 64 bits because two large int tile counts would overflow: 65536 by 65536 is
    // already 2^32.
    const int64_t n = static_cast<int64_t>(x) * static_cast<int64_t>(y);
    if (n > kMaxUVFrames)
    {
        WarningString("ParticleRenderer: the texture sheet has too many tiles; no frames are used");
        AllocateUVFrames(0);
        return;
    }
    // A single tile is the whole texture, so it is asked for as 0 frames; the allocation then
    // returns false and the quads use the full 0 to 1 range without a frame lookup.
    if (!AllocateUVFrames(n == 1 ? 0 : static_cast<int>(n)))
        return;
    const float w = 1.0f / static_cast<float>(x);
    const float h = 1.0f / static_cast<float>(y);
    for (int i = 0; i < m_NumUVFrames; ++i)
    {
        // Frames run left to right and then downwards, while v grows upwards, hence the
        // subtraction from 1. On a 4 by 2 sheet, frame 5 is column 1 of row 1: x = 0.25, y = 1 -
        // 0.5 - 0.5 = 0, width 0.25, height 0.5.
        const int column = i % x;
        const int row = i / x;
        m_UVFrames[i] = Rectf(static_cast<float>(column) / static_cast<float>(x),
                              1.0f - h - static_cast<float>(row) / static_cast<float>(y), w, h);
    }
}

void ParticleRenderer::SetUVAnimationXTile(int n)
{
    n = std::max(1, n);
    // An unchanged count returns early, which spares the reallocation and leaves frames set
    // through SetUVFrames in place; a changed count replaces them.
    if (n == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = n;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int n)
{
    n = std::max(1, n);
    if (n == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = n;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationCycles(float c)
{
    // Tested before the clamp, since std::max(0.0f, c) would quietly turn NaN into 0. Infinity
    // passes and is bounded later in BuildVertices.
    if (std::isnan(c))
    {
        ErrorString("ParticleRenderer.uvAnimationCycles was given a value that is not a number; it was not changed");
        return;
    }
    m_UVAnimation.cycles = std::max(0.0f, c);
}

// ---- update and bounds -------------------------------------------------------------

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    // Looked up on each call and not cached, so an emitter added or removed later needs no
    // bookkeeping here. Callers must handle null.
    Orvane::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

// With no emitter left the renderer takes itself off the update list; the next
// UpdateParticleRenderer call puts it back. Bounds are marked changed only while there are
// particles to enclose.
void ParticleRenderer::UpdateRenderer()
{
    if (const ParticleEmitter* emitter = GetEmitter())
    {
        const bool any = emitter->GetParticleCount() != 0;
        SetVisible(any);
        if (any)
            BoundsChanged();
    }
    else
    {
        UpdateManagerState(false);
    }
    Super::UpdateRenderer();
}

void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const
{
    // Adds the tail end of each stretched quad; the quad's half width is covered by the padding in
    // UpdateTransformInfo.
    for (const Particle& p : emitter.GetParticles())
    {
        const float speed2 = SqrMagnitude(p.velocity);
        // Written as a negated comparison so that a NaN speed is skipped too. The limit is the one
        // the quad loop uses, a speed of about 0.003, below which dividing by the speed would be
        // unstable.
        if (!(speed2 > 1e-5f))
            continue;
        const float speed = std::sqrt(speed2);
        bounds.Encapsulate(p.position - p.velocity * (m_VelocityScale + m_LengthScale * p.size / speed));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    // The quads are built in view space with every transform applied: the draw's own world
    // matrix is the identity.
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.transformType = kNoScaleTransform;
    const ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
    {
        m_TransformInfo.worldAABB = AABB(Vector3f::zero, Vector3f::zero);
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    MinMaxAABB bounds = emitter->GetInfo().bounds;
    if (m_StretchParticles == kParticleStretch)
        AdjustBoundsForStretch(*emitter, bounds);
    // Applied after the stretch so that tail ends are padded as well. The half diagonal covers a
    // quad at any rotation: a largest size of 0.5 pads each side by about 0.354.
    const float pad = emitter->GetInfo().grownMaxSize * kLegacyHalfDiagonal;
    bounds.m_Min -= Vector3f(pad, pad, pad);
    bounds.m_Max += Vector3f(pad, pad, pad);
    // Bounds of no finite particle (all NaN) stay an empty box at the origin.
    if (!bounds.IsValid())
        bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
    const AABB box(bounds);
    // The box is in the space the particles live in, and the other one is derived from it. Only
    // position and rotation take part, matching the scale-free matrix that Render uses for
    // emitter-space particles.
    if (emitter->GetInfo().worldSpace)
    {
        m_TransformInfo.worldAABB = box;
        InverseTransformAABB(box, transform.GetPosition(), transform.GetRotation(), m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = box;
        TransformAABB(box, transform.GetPosition(), transform.GetRotation(), m_TransformInfo.worldAABB);
    }
}

// ---- drawing -----------------------------------------------------------------------

float ParticleRenderer::SizeLimit(const Camera& camera, float maxParticleSize, float z)
{
    const float length = camera.CalculateFarPlaneWorldSpaceLength();
    if (camera.GetOrthographic())
        return length * maxParticleSize;
    // The limit grows linearly with depth and reaches length * maxParticleSize at the far plane.
    // With length 100, maxParticleSize 0.25 and far 1000, a particle at z = -10 may be 0.25 wide.
    return -z * length * maxParticleSize / camera.GetFar();
}

// Reorders the given array itself, so in Render the emitter's own particles change order. Small
// key and index pairs are sorted, and each particle is then moved once.
void ParticleRenderer::SortByDepth(ParticleArray& particles, const Matrix4x4f& view)
{
    struct Keyed
    {
        float key;
        uint32_t index;
    };
    // Scratch arrays kept between calls to avoid allocating every frame. They are shared by all
    // renderers, so two calls must not overlap.
    static dynamic_array<Keyed> s_Keys(kMemParticles);
    static ParticleArray s_Sorted(kMemParticles);
    const size_t count = particles.size();
    s_Keys.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& p = particles[i].position;
        // The matrix's translation is left out because it adds the same amount to every key and
        // cannot change the order.
        float key = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z;
        // NaN compares false with everything, which breaks the strict ordering std::stable_sort
        // requires. Depth is negative in front of the camera, so ascending keys run from far to
        // near: -5, NaN, -20 sorts as NaN, -20, -5.
        if (std::isnan(key))
            key = -std::numeric_limits<float>::infinity();
        s_Keys[i] = Keyed{key, static_cast<uint32_t>(i)};
    }
    std::stable_sort(s_Keys.begin(), s_Keys.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    s_Sorted.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        s_Sorted[i] = particles[s_Keys[i].index];
    std::memcpy(static_cast<void*>(particles.data()), s_Sorted.data(), count * sizeof(Particle));
}

namespace
{
// The quad shapes of the render modes: the loop is made once per shape (and with or without sheet
// frames), so that no particle tests the mode or the sheet.
enum LegacyQuadKind
{
    // Also used for the sorted mode, which differs only in particle order.
    kLegacyQuadBillboard,
    kLegacyQuadStretch,
    kLegacyQuadScreenStretch,
    // Serves both the horizontal and the vertical mode; they differ only in the right and up axes
    // passed in.
    kLegacyQuadFlat,
};

// By value: the vertex writes could alias the renderer's members and the caller's setup as far as
// the compiler knows, and copies of its own need no reload per particle.
struct LegacyQuadSetup
{
    Matrix4x4f V;
    Vector3f right, up;
    bool ortho;
    float orthoLimit, perspectiveScale;
    Vector3f cameraVelocity;
    float velocityScale, lengthScale;
    int frameCount;
    const Rectf* frames;
    // Frames stepped through over a whole particle life: the sheet's frame count times the cycles,
    // rounded down.
    float totalFrames;
};

// Each loop a function of its own: inlined together into the caller they outgrow the inliner's
// budget, and the point transforms become calls.
template<LegacyQuadKind kind, bool withFrames>
[[gnu::noinline]] void BuildLegacyQuads(const Particle* particles, size_t count, const LegacyQuadSetup setup,
                                        ParticleVertex* out)
{
    const Matrix4x4f& V = setup.V;
    const bool ortho = setup.ortho;
    const float orthoLimit = setup.orthoLimit;
    const float perspectiveScale = setup.perspectiveScale;
    // Same rule as SizeLimit with the constant factors worked out once per draw; the two must be
    // kept in step.
    auto limit = [&](float z) { return ortho ? orthoLimit : -z * perspectiveScale; };
    [[maybe_unused]] const Vector3f cameraVelocity = setup.cameraVelocity;
    [[maybe_unused]] const float velocityScale = setup.velocityScale;
    [[maybe_unused]] const float lengthScale = setup.lengthScale;
    [[maybe_unused]] const int frameCount = setup.frameCount;
    [[maybe_unused]] const Rectf* const frames = setup.frames;
    [[maybe_unused]] const float totalFrames = setup.totalFrames;
    [[maybe_unused]] const Vector3f Rt = setup.right;
    [[maybe_unused]] const Vector3f U = setup.up;

    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        const Vector3f P = V.MultiplyPoint3(p.position);
        // Corner order is top left, top right, bottom right, bottom left for an unrotated quad;
        // the texture coordinates below depend on it.
        Vector3f c[4];
        if constexpr (kind == kLegacyQuadScreenStretch || kind == kLegacyQuadStretch)
        {
            const Vector3f rel = p.velocity - cameraVelocity;
            const float speed2 = SqrMagnitude(rel);
            // Multiplied by the velocity, this gives a length of speed * velocityScale +
            // lengthScale * size. For speed 4, size 0.5 and scales 0.1 and 2, k is 0.1 + 1 / 4 =
            // 0.35 and the length 1.4. Nearly still particles get 0, so both ends coincide.
            const float k = speed2 > 1e-5f ? velocityScale + lengthScale * p.size / std::sqrt(speed2) : 0.0f;
            if constexpr (kind == kLegacyQuadScreenStretch)
            {
                const Vector3f Q = V.MultiplyPoint3(p.position + rel * k);
                const float h = std::min(p.size, limit(Q.z)) * 0.5f;
                float dx = Q.x - P.x, dy = Q.y - P.y;
                // A track this short on screen, for example one straight along the view axis, has
                // no usable direction; the x axis stands in, so the width runs vertically.
                if (dx * dx + dy * dy < 1e-5f)
                    dx = 1.0f, dy = 0.0f;
                const Vector3f N = LegacyNormalized2D(-dy, dx) * h;
                c[0] = P + N;
                c[1] = Q + N;
                c[2] = Q - N;
                c[3] = P - N;
            }
            else
            {
                const Vector3f Q = V.MultiplyPoint3(p.position - rel * k);
                const float h = std::min(p.size, limit(Q.z)) * 0.5f;
                // The x and y parts of the cross product of P, the ray from the eye, with P - Q,
                // the track. The width is thus at right angles to both as seen on screen. When Q
                // equals P the product is zero and the quad collapses.
                const Vector3f N =
                    LegacyNormalized2D(P.y * (P.z - Q.z) - P.z * (P.y - Q.y), P.z * (P.x - Q.x) - P.x * (P.z - Q.z)) *
                    h;
                c[0] = P + N;
                c[1] = Q + N;
                c[2] = Q - N;
                c[3] = P - N;
            }
        }
        else if constexpr (kind == kLegacyQuadFlat)
        {
            if (p.rotation == 0.0f)
            {
                const float h = std::min(p.size, limit(P.z - kLegacyHalfDiagonal * p.size)) * 0.5f;
                // Corners are laid out along the given axes in the particles' own space and only
                // then taken to view space, so the quad keeps its orientation instead of turning
                // to the camera.
                c[0] = V.MultiplyPoint3(p.position - Rt * h + U * h);
                c[1] = V.MultiplyPoint3(p.position + Rt * h + U * h);
                c[2] = V.MultiplyPoint3(p.position + Rt * h - U * h);
                c[3] = V.MultiplyPoint3(p.position - Rt * h - U * h);
            }
            else
            {
                const float h = std::min(p.size, limit(P.z)) * 0.5f;
                const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
                const Vector3f A = Rt * cs + U * sn;
                const Vector3f B = U * cs - Rt * sn;
                c[0] = V.MultiplyPoint3(p.position + A * h);
                c[1] = V.MultiplyPoint3(p.position + B * h);
                c[2] = V.MultiplyPoint3(p.position - A * h);
                c[3] = V.MultiplyPoint3(p.position - B * h);
            }
        }
        else
        {
            const float h = std::min(p.size, limit(P.z)) * 0.5f;
            // The common unrotated case skips the sine and cosine; the other branch gives the same
            // corners at angle 0.
            if (p.rotation == 0.0f)
            {
                c[0] = P + Vector3f(-h, h, 0.0f);
                c[1] = P + Vector3f(h, h, 0.0f);
                c[2] = P + Vector3f(h, -h, 0.0f);
                c[3] = P + Vector3f(-h, -h, 0.0f);
            }
            else
            {
                const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
                static const float kUnit[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
                for (int j = 0; j < 4; ++j)
                {
                    const float ux = kUnit[j][0], uy = kUnit[j][1];
                    // Positive angles, in radians, turn clockwise on screen: at a quarter turn cs
                    // = 0 and sn = 1, so the corner (-1, 1) moves to (1, 1).
                    c[j] = P + Vector3f(h * (ux * cs + uy * sn), h * (uy * cs - ux * sn), 0.0f);
                }
            }
        }

        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
        if constexpr (withFrames)
        {
            float a = p.energy / p.startEnergy;
            a = a > 0.0f ? std::min(a, 1.0f) : 0.0f; // NaN as 0
            // Age runs from 0 at full energy to 1 at none. With 4 frames and 2 cycles totalFrames
            // is 8, so a quarter of the energy left gives 0.75 * 8 = 6, and 6 % 4 picks frame 2.
            // The remainder also keeps age 1 inside the array. 64 bits are needed because
            // totalFrames may reach 1e15.
            const int64_t frame = static_cast<int64_t>((1.0f - a) * totalFrames) % frameCount;
            const Rectf& r = frames[frame];
            u0 = r.x;
            v0 = r.y;
            u1 = r.x + r.width;
            v1 = r.y + r.height;
        }
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v1, v1, v0, v0};
        for (int j = 0; j < 4; ++j)
        {
            // Each particle owns four consecutive vertices, as the quad primitive expects, so out
            // must have room for count * 4.
            ParticleVertex& vertex = out[i * 4 + j];
            vertex.position = c[j];
            vertex.normal = Vector3f(0.0f, 0.0f, 1.0f);
            vertex.color = p.color;
            vertex.u = us[j];
            vertex.v = vs[j];
        }
    }
}

template<LegacyQuadKind kind>
void BuildLegacyQuadsOfKind(const Particle* particles, size_t count, const LegacyQuadSetup& setup, ParticleVertex* out)
{
    // Frames are read only in the instance chosen here, so that loop never takes a remainder by
    // zero or reads a null array.
    if (setup.frameCount > 0)
        BuildLegacyQuads<kind, true>(particles, count, setup, out);
    else
        BuildLegacyQuads<kind, false>(particles, count, setup, out);
}
} // namespace

void ParticleRenderer::BuildVertices(const Particle* particles, size_t count, const DrawSetup& setup,
                                     ParticleVertex* out) const
{
    const Camera& camera = *setup.camera;
    const float farLength = camera.CalculateFarPlaneWorldSpaceLength();
    LegacyQuadSetup quads;
    quads.V = setup.view;
    quads.right = setup.right;
    quads.up = setup.up;
    quads.ortho = camera.GetOrthographic();
    quads.orthoLimit = farLength * m_MaxParticleSize;
    quads.perspectiveScale = farLength * m_MaxParticleSize / camera.GetFar();
    // At scale 0 stretching uses the particle's own velocity; at 1 it uses the velocity relative
    // to the camera.
    quads.cameraVelocity = setup.cameraVelocity * m_CameraVelocityScale;
    quads.velocityScale = m_VelocityScale;
    quads.lengthScale = m_LengthScale;
    quads.frameCount = m_NumUVFrames;
    quads.frames = m_UVFrames;
    // Bounded before the conversion: a huge cycle count must not overflow it.
    quads.totalFrames = m_NumUVFrames > 0
                            ? std::floor(std::min(static_cast<float>(m_NumUVFrames) * m_UVAnimation.cycles, 1e15f))
                            : 0.0f;
    switch (m_StretchParticles)
    {
        case kParticleScreenStretch:
            BuildLegacyQuadsOfKind<kLegacyQuadScreenStretch>(particles, count, quads, out);
            break;
        case kParticleStretch:
            BuildLegacyQuadsOfKind<kLegacyQuadStretch>(particles, count, quads, out);
            break;
        case kParticleHorizontalBillboard:
        case kParticleVerticalBillboard:
            BuildLegacyQuadsOfKind<kLegacyQuadFlat>(particles, count, quads, out);
            break;
        // Plain and sorted billboards land here, and so does any unknown number, since
        // SetRenderMode accepts every int.
        default:
            BuildLegacyQuadsOfKind<kLegacyQuadBillboard>(particles, count, quads, out);
            break;
    }
}

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const bool worldSpace = emitter->GetInfo().worldSpace;
    const Transform& emitterTransform = *emitter->GetGameObject().QueryComponentTransform();

    DrawSetup setup;
    setup.camera = camera;
    // Axes for the horizontal mode, where quads lie in the xz plane; the vertical mode replaces
    // both below.
    setup.right = Vector3f(1.0f, 0.0f, 0.0f);
    setup.up = Vector3f(0.0f, 0.0f, 1.0f);
    if (m_StretchParticles == kParticleVerticalBillboard)
    {
        const Vector3f F = camera->GetGameObject().QueryComponentTransform()->TransformDirection(Vector3f(0, 0, 1));
        const float length = std::sqrt(F.z * F.z + F.x * F.x);
        // The camera's forward direction flattened to the ground and turned a quarter: forward (0,
        // 0, 1) gives right (1, 0, 0). Looking straight up or down leaves nothing to normalise,
        // and the zero axis collapses the quads.
        setup.right = length > 1e-5f ? Vector3f(F.z / length, 0.0f, -F.x / length) : Vector3f::zero;
        setup.up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    setup.view = device.GetViewMatrix();
    setup.cameraVelocity = camera->GetVelocity();
    if (!worldSpace)
    {
        // Emitter-space particles go to world space first and then to view space, hence the
        // product's order. The camera velocity is brought into emitter space because it is
        // subtracted from particle velocities there.
        setup.view = setup.view * emitterTransform.GetLocalToWorldMatrixNoScale();
        setup.cameraVelocity = emitterTransform.InverseTransformDirection(setup.cameraVelocity);
    }

    ParticleArray& particles = emitter->GetParticles();
    // Has to come before BuildVertices, since quads are drawn in array order. It uses the combined
    // matrix, so the keys are view depths for emitter-space particles too.
    if (m_StretchParticles == kParticleSortedBillboard)
        SortByDepth(particles, setup.view);

    const size_t count = particles.size();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // Four vertices per particle and no indices. On failure it returns before any device state has
    // been changed.
    if (!vbo.GetChunk(sizeof(ParticleVertex), static_cast<uint32_t>(count * 4), 0, kPrimitiveQuads, chunk))
        return;
    if (chunk.vbPtr != nullptr)
        BuildVertices(particles.data(), count, setup, static_cast<ParticleVertex*>(chunk.vbPtr));
    vbo.ReleaseChunk(chunk, static_cast<uint32_t>(count * 4), 0);

    // The vertices are already in view space, so the view matrix must not be applied again. It is
    // saved here and put back after the draw so that later draws see the camera's matrix.
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertiesShared(*m_CustomProperties);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kLegacyParticleChannelMask);
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
    vbo.DrawChunk(chunk, channels, kLegacyParticleChannelMask, declaration, nullptr, 0);
    device.SetViewMatrix(savedView);
}
