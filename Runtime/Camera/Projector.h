#pragma once
// Projector: casts its material onto the renderers inside a frustum of its own (perspective or
// orthographic), as a projective texture. While enabled it is a camera renderable under its
// material's queue; a camera reaching that queue draws every visible renderer in the frustum
// once more with the projector's material and its three matrices as built-in values.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Orvane
{
class Material;
}

struct ProjectorRenderSettings
{
    Matrix4x4f projectorMatrix; // world to projective texture coordinates
    Matrix4x4f distanceMatrix;  // x = z in the projector's frame / far
    Matrix4x4f clipMatrix;      // x = (z - near) / (far - near)
    Matrix4x4f frustumMatrix;   // for the frustum planes
    Orvane::Material* material = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

class Projector : public Behaviour, public Renderable
{
    ORVANE_DECLARE_OBJECT(Projector, Behaviour, 119, "Projector")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Queue 2000 becomes this: projected on after the opaque geometry.
    static constexpr int kDefaultQueue = 2501;

    Projector(MemLabelIdentifier label, ObjectCreationMode mode);
    // Never left behind in the render manager's list, however the object goes.
    ~Projector() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(const CullResults& results, ShaderPassContext& context) override;

    Matrix4x4f CalculateProjectionMatrix() const;
    void SetupProjectorSettings(Orvane::Material* material, ProjectorRenderSettings& settings);

    Orvane::Material* GetMaterial() const;
    void SetMaterial(Orvane::Material* material);

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    uint32_t m_IgnoreLayers;

private:
    PPtr<Orvane::Material> m_Material;
};

void RegisterClass_Projector();
