#pragma once
// ParticleRenderer: draws the particles of the legacy emitter on the same game object as one
// quad each, built on the CPU in view space into the device's dynamic vertex buffer. Six modes
// give camera-facing, stretched, depth-sorted and axis-aligned quads; a texture sheet picks a
// frame per particle by age.
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ParticlesLegacy/Particle.h"

class ParticleEmitter;
class Camera;

enum ParticleRenderMode
{
    kParticleBillboard = 0,
    kParticleScreenStretch = 1,
    kParticleSortedBillboard = 2,
    kParticleStretch = 3,
    kParticleHorizontalBillboard = 4,
    kParticleVerticalBillboard = 5,
};

struct UVAnimation
{
    static const char* GetTypeString() { return "UVAnimation"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

// One drawn corner: view-space position, normal (0, 0, 1), colour, texture coordinate.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 36, "the particle vertex format is 36 bytes");

class ParticleRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(ParticleRenderer, Renderer, 26, "ParticleRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Frames beyond this (x Tile × y Tile) are refused with a warning: the sheet has none.
    static constexpr int64_t kMaxUVFrames = 65536;

    ParticleRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Called by the emitter every frame: keeps the renderer in the update list.
    void UpdateParticleRenderer();

    void SetUVAnimationXTile(int n);
    void SetUVAnimationYTile(int n);
    void SetUVAnimationCycles(float c);
    int GetUVAnimationXTile() const { return m_UVAnimation.xTile; }
    int GetUVAnimationYTile() const { return m_UVAnimation.yTile; }
    float GetUVAnimationCycles() const { return m_UVAnimation.cycles; }
    void SetUVFrames(const Rectf* frames, int count);
    bool AllocateUVFrames(int count);
    const Rectf* GetUVFrames() const { return m_UVFrames; }
    int GetNumUVFrames() const { return m_NumUVFrames; }
    void GenerateUVFrames();

    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const;

    int GetRenderMode() const { return m_StretchParticles; }
    void SetRenderMode(int mode) { m_StretchParticles = mode; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float v) { m_LengthScale = v; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float v) { m_VelocityScale = v; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float v) { m_CameraVelocityScale = v; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float v) { m_MaxParticleSize = v; }

    // The drawn size limit at view depth z (negative in front of a perspective camera).
    static float SizeLimit(const Camera& camera, float maxParticleSize, float z);
    // Fills four vertices per particle in view space; view is the world (or emitter) to view
    // matrix, cameraVelocity in the particles' space, right and up the axes of modes 4 and 5.
    struct DrawSetup
    {
        Matrix4x4f view;
        Vector3f cameraVelocity;
        Vector3f right;
        Vector3f up;
        const Camera* camera = nullptr;
    };
    void BuildVertices(const Particle* particles, size_t count, const DrawSetup& setup, ParticleVertex* out) const;
    // Back to front by the view depth key; equal keys keep their order, NaN counts as farthest.
    static void SortByDepth(ParticleArray& particles, const Matrix4x4f& view);

private:
    ParticleEmitter* GetEmitter() const;

    float m_CameraVelocityScale = 0.0f;
    int m_StretchParticles = kParticleBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    UVAnimation m_UVAnimation;
    Rectf* m_UVFrames = nullptr;
    int m_NumUVFrames = 0;
};

void RegisterClass_ParticleRenderer();
