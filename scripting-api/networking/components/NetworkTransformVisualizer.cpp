/*
 * Shows where a NetworkTransform is heading: a marker made from a prefab follows the sync target,
 * and lines are drawn from the object to that target. OnStartClient creates the marker and the
 * line material, OnStartLocalPlayer and OnDestroy remove the marker, FixedUpdate moves it and
 * OnRenderObject draws. These later steps depend on OnStartClient having run, since they do
 * nothing without a marker. The line material sits in one static slot shared by all instances,
 * while the marker belongs to its own component.
 */
#include "scripting-api/networking/components/NetworkTransformVisualizer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GL.h"
#include "scripting-api/Material.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/Shader.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

namespace OrvaneEngine::Networking
{
namespace
{
ObjectRef<Material>& LineMaterialSlot()
{
    // A static local is built on first use, so it does not depend on the order in which other
    // files' globals are initialised.
    static ObjectRef<Material> s_Material;
    return s_Material;
}

void RegisterNetworkTransformVisualizerCRC()
{
    NetworkCRC::RegisterBehaviour("NetworkTransformVisualizer", 0);
}
} // namespace

Material* NetworkTransformVisualizer::get_lineMaterial()
{
    const ObjectRef<Material>& slot = LineMaterialSlot();
    // Null until CreateLineMaterial has succeeded; OnRenderObject tests for that and then draws
    // nothing.
    return slot ? slot.GetWrapper() : nullptr;
}

void NetworkTransformVisualizer::ResetForTests()
{
    LineMaterialSlot() = ObjectRef<Material>();
}

void NetworkTransformVisualizer::CreateLineMaterial()
{
    // The first visualizer creates the material and later ones reuse it.
    if (LineMaterialSlot())
        return;
    Shader* shader = Shader::Find(kLineShaderName);
    // The slot stays empty after a failure, so the next visualizer to start searches for the
    // shader again.
    if (shader == nullptr)
    {
        Debug::LogWarning(Format("NetworkTransformVisualizer: no shader \"%s\"; no lines are drawn", kLineShaderName));
        return;
    }
    const ScriptRef<Material> material = Scripting::New<Material>(shader);
    material->set_hideFlags(kLineMaterialHideFlags);
    material->SetInt(kDepthTestProperty, 0);
    // Stored last, once the material is fully set up, so the slot does not hold a half-configured
    // one.
    LineMaterialSlot() = ObjectRef<Material>(material.Get());
}

void NetworkTransformVisualizer::OnStartClient()
{
    // Without a prefab neither the marker nor the cached transform is set, which turns the whole
    // component off.
    if (!visualizerPrefab)
        return;
    m_NetworkTransform = ComponentRef(this).get_gameObject().GetComponent<NetworkTransform>();
    CreateLineMaterial();
    const Vector3 at = TransformRef(ComponentRef(this).get_transform()).get_position();
    m_Visualizer =
        GameObjectRef(ObjectRefBase::Instantiate(visualizerPrefab, at, Quaternion::get_identity()).GetWrapper());
}

// Runs usefully after OnStartClient, when it is known whether this object is the local player and
// the marker may be unwanted.
void NetworkTransformVisualizer::OnStartLocalPlayer()
{
    if (!m_Visualizer)
        return;
    NetworkTransform* transform = get_networkTransform();
    // The owner of a player object and the server see no marker.
    if ((transform != nullptr && transform->get_localPlayerAuthority()) || get_isServer())
        ObjectRefBase::Destroy(m_Visualizer);
}

void NetworkTransformVisualizer::OnDestroy()
{
    // The marker is a separate object and does not go away with this one, so it must be destroyed
    // here.
    if (m_Visualizer)
        ObjectRefBase::Destroy(m_Visualizer);
}

Quaternion NetworkTransformVisualizer::TargetRotation() const
{
    // Identity doubles as the answer for "no target rotation", and DrawRotationInterpolation
    // relies on that.
    Quaternion rotation = Quaternion::get_identity();
    const NetworkTransform* transform = get_networkTransform();
    if (transform == nullptr)
        return rotation;
    if (transform->get_rigidbody3D() && NetworkTransform::IsUsableRotation(transform->get_targetSyncRotation3D()))
        rotation = transform->get_targetSyncRotation3D();
    // The 2D choice wins when both bodies are present.
    if (transform->get_rigidbody2D())
        rotation = Quaternion::Euler(0.0f, 0.0f, transform->get_targetSyncRotation2D());
    return rotation;
}

void NetworkTransformVisualizer::FixedUpdate()
{
    NetworkTransform* transform = get_networkTransform();
    // An owner with local authority drives its object itself, so there is no received target for
    // the marker to show.
    if (!m_Visualizer || transform == nullptr || (!NetworkServer::get_active() && !NetworkClient::get_active()) ||
        (!get_isServer() && !get_isClient()) || (get_hasAuthority() && transform->get_localPlayerAuthority()))
        return;
    const TransformRef marker(m_Visualizer.get_transform());
    marker.set_position(transform->get_targetSyncPosition());
    // Giving the marker's body the target velocity lets it carry on between steps. The prefab need
    // not have a body, hence the inner test.
    if (transform->get_rigidbody3D())
        if (const RigidbodyRef body(m_Visualizer.GetComponent("Rigidbody").GetWrapper()); body)
            body.set_velocity(transform->get_targetSyncVelocity());
    if (transform->get_rigidbody2D())
        if (const Rigidbody2DRef body(m_Visualizer.GetComponent("Rigidbody2D").GetWrapper()); body)
            body.set_velocity(Vector2(transform->get_targetSyncVelocity().x, transform->get_targetSyncVelocity().y));
    marker.set_rotation(TargetRotation());
}

void NetworkTransformVisualizer::OnRenderObject()
{
    NetworkTransform* transform = get_networkTransform();
    Material* material = get_lineMaterial();
    // A sync time of 0 means no record has arrived, and a line would then lead to a target that
    // was not received.
    if (!m_Visualizer || transform == nullptr || (transform->get_localPlayerAuthority() && get_hasAuthority()) ||
        transform->get_lastSyncTime() == 0.0f || material == nullptr)
        return;
    // The material pass must be active before GL::Begin, or the lines would be drawn with whatever
    // was set last.
    material->SetPass(0);
    GL::Begin(GL::LINES);
    GL::Color(Color::get_white());
    GL::Vertex(TransformRef(ComponentRef(this).get_transform()).get_position());
    GL::Vertex(transform->get_targetSyncPosition());
    GL::End();
    DrawRotationInterpolation();
}

void NetworkTransformVisualizer::DrawRotationInterpolation()
{
    const Quaternion rotation = TargetRotation();
    // Transform and controller modes have no body: no rotation lines.
    if (rotation == Quaternion::get_identity())
        return;
    // The yellow line is the object's current right axis and the green one the right axis of the
    // target, so the angle between them is the turn still to come. For a 2D target of 90 degrees
    // the green line points straight up.
    const TransformRef transform(ComponentRef(this).get_transform());
    const Vector3 position = transform.get_position();
    GL::Begin(GL::LINES);
    GL::Color(Color::get_yellow());
    GL::Vertex(position);
    GL::Vertex(position + transform.get_right());
    GL::End();
    GL::Begin(GL::LINES);
    GL::Color(Color::get_green());
    GL::Vertex(position);
    GL::Vertex(position + rotation * Vector3::get_right());
    GL::End();
}

MonoClass* NetworkTransformVisualizer::Register(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    // The strings are the names that managed code sees, so renaming a C++ method must not change
    // them.
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkTransformVisualizer");
    builder.Parent(NetworkBehaviour::Class())
        .CppType<NetworkTransformVisualizer>()
        .Method<&RegisterNetworkTransformVisualizerCRC>(kRegisterScriptCRCRoutine, kStatic)
        .Method<&NetworkTransformVisualizer::FixedUpdate>("FixedUpdate", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransformVisualizer::OnRenderObject>("OnRenderObject", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransformVisualizer::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE);
    // The field below is registered by its offset as a single reference slot, which holds just as
    // long as GameObjectRef adds no data of its own.
    static_assert(sizeof(GameObjectRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    UI::StoredFields(builder).Engine("m_VisualizerPrefab", "GameObject",
                                     ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformVisualizer, visualizerPrefab));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
