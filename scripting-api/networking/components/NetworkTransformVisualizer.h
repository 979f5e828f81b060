#pragma once
// NetworkTransformVisualizer: a debugging aid for objects with a network transform. On every
// client that does not own the object it places a copy of a marker where the network transform
// is heading, draws a white line from the object to that target and, for bodies, two unit lines
// comparing the object's right axis with the received one. The line material is shared by all
// visualizers of the process.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

namespace OrvaneEngine
{
class Material;
}

namespace OrvaneEngine::Networking
{
class NetworkTransformVisualizer : public NetworkBehaviour
{
public:
    // The shader of the lines, and its depth comparison, set to 0 (no depth test).
    static constexpr const char* kLineShaderName = "Hidden/Internal-Lines";
    static constexpr const char* kDepthTestProperty = "_DepthTest";
    // Hidden, never saved, never unloaded.
    static constexpr int kLineMaterialHideFlags = 61;

    GameObjectRef visualizerPrefab;

    NetworkTransform* get_networkTransform() const
    {
        return m_NetworkTransform ? m_NetworkTransform.GetWrapper() : nullptr;
    }
    const GameObjectRef& get_visualizer() const { return m_Visualizer; }
    static Material* get_lineMaterial();

    void OnStartClient() override;
    void OnStartLocalPlayer() override;
    void FixedUpdate();
    void OnRenderObject();
    void OnDestroy();
    void DrawRotationInterpolation();
    static void CreateLineMaterial();
    static void ResetForTests();

    static MonoClass* Register(MonoImage* image);

private:
    // Identity, the received 3D rotation with a 3D body, the received 2D angle with a 2D body.
    Quaternion TargetRotation() const;

    ObjectRef<NetworkTransform> m_NetworkTransform;
    GameObjectRef m_Visualizer;
};
} // namespace OrvaneEngine::Networking
