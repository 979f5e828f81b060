#pragma once
// Skybox: the component that lets one camera's game object draw its own sky material instead
// of the scene's; and the sky renderer, which draws a material around the camera behind
// everything else, either as six faces (one pass per face) or as a finely tessellated sphere.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
class GfxDevice;
namespace Orvane
{
class Material;
}

class Skybox : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Skybox, Behaviour, 45, "Skybox")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Skybox(MemLabelIdentifier label, ObjectCreationMode mode);

    // The sky registers with no manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void SetMaterial(Orvane::Material* material);
    Orvane::Material* GetMaterial() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- The renderer ----
    // Draws the material around the camera; nothing for a null material. The device's world,
    // view and projection are as before afterwards.
    static void RenderSkybox(Orvane::Material* material, const Camera& camera);
    // Face 0..5 (+z, -z, +x, -x, +y, -y) with the material's pass of that number, under the
    // current matrices.
    static void RenderSingleFace(Orvane::Material* material, int face);
    // The sphere with every pass lit as "Always", "Vertex" or "ForwardBase".
    static void RenderAllFaces(Orvane::Material* material);
    // The sun and ambient values sky shaders read; the camera is not used.
    static void SetupSun(const Camera& camera, GfxDevice& device);

    // Above 0 while a reflection probe renders: the sun's colour reads black. Raised and
    // lowered in pairs, so nested renders stack.
    static int m_DisableSun;

private:
    PPtr<Orvane::Material> m_CustomSkybox;
};

// The camera's sky: its game object's enabled Skybox with a material, else the scene's.
Orvane::Material* GetCameraSkyboxMaterial(const Camera& camera);

void RegisterClass_Skybox();
