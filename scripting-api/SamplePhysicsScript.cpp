/*
 * Runs a small physics scene on a schedule counted in Update calls. Start sets the gravity; Update
 * pushes one named body at one frame and at another casts a ray through the middle of the screen,
 * tinting and logging what it hits. Each step logs its result or a warning, so the log tells how
 * far the sample got.
 */
#include "scripting-api/SamplePhysicsScript.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Material.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Screen.h"

#include <string>

namespace Samples
{
void SamplePhysicsScript::Start()
{
    // Gravity belongs to the physics world, not to this object, so all bodies that use gravity
    // feel it.
    OrvaneEngine::Physics::set_gravity(OrvaneEngine::Vector3(0.0f, kGravity, 0.0f));
}

// Finds the body by its object's name, so renaming that object in the scene ends in the warning.
// The object, its native side and the body are checked in turn, and a gap at any of them leaves
// body null.
void SamplePhysicsScript::Push()
{
    const OrvaneEngine::GameObjectRef middle = OrvaneEngine::GameObjectRef::Find("Middle");
    Orvane::GameObject* native = middle ? static_cast<Orvane::GameObject*>(middle.GetCachedPtr()) : nullptr;
    ::Rigidbody* body = native != nullptr ? native->QueryComponent<::Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SamplePhysicsScript: no body named Middle to push");
        return;
    }
    const OrvaneEngine::RigidbodyRef face = OrvaneEngine::RigidbodyRef::From(body);
    // VelocityChange ignores mass: kPush is added directly to the body's speed along z, and a
    // heavier body moves off just as fast.
    face.AddForce(OrvaneEngine::Vector3(0.0f, 0.0f, kPush), OrvaneEngine::ForceMode::VelocityChange);
    OrvaneEngine::Debug::Log("SamplePhysicsScript: pushed Middle");
}

void SamplePhysicsScript::Update()
{
    // Counted before the tests, so the first Update sees 1. The equality tests make each step
    // happen at its own frame instead of on every later one, and if both constants were equal the
    // push would come first.
    ++m_Frames;
    if (m_Frames == kPushFrame)
        Push();
    if (m_Frames != kRayFrame)
        return;
    const OrvaneEngine::CameraRef camera = OrvaneEngine::CameraRef::get_main();
    if (!camera)
    {
        OrvaneEngine::Debug::LogWarning("SamplePhysicsScript: no camera to cast from");
        return;
    }
    // Screen points are in pixels: a 1280 by 720 screen gives (640, 360).
    const OrvaneEngine::Vector3 centre(static_cast<float>(OrvaneEngine::Screen::get_width()) * 0.5f,
                                       static_cast<float>(OrvaneEngine::Screen::get_height()) * 0.5f, 0.0f);
    const OrvaneEngine::Ray ray = camera.ScreenPointToRay(centre);
    const OrvaneEngine::Physics::Hits hits = OrvaneEngine::Physics::RaycastAll(ray);
    // Logged before the loop, so a count of 0 also leaves a line.
    OrvaneEngine::Debug::Log("SamplePhysicsScript: the ray through the screen centre hit " +
                             std::to_string(hits.size()) + " colliders");
    for (const OrvaneEngine::RaycastHit& hit : hits)
    {
        ::Collider* collider = OrvaneEngine::ColliderRef::NativeOrNull(hit.get_collider());
        // Such a hit is still in the count logged above, so fewer hit lines than that number may
        // follow.
        if (collider == nullptr)
            continue;
        // Looks only on the collider's own object. A renderer on a parent or child is not found,
        // and the warning about a missing material appears instead.
        auto* renderer = collider->GetGameObject().QueryComponent<::Renderer>();
        OrvaneEngine::Material* material =
            renderer != nullptr ? OrvaneEngine::RendererRef::From(renderer).get_material() : nullptr;
        if (material != nullptr)
            material->set_color(OrvaneEngine::Color(0.2f, 0.85f, 0.3f, 1.0f));
        else
            OrvaneEngine::Debug::LogWarning("SamplePhysicsScript: " + std::string(collider->GetGameObject().GetName()) +
                                            " has no material to tint");
        // Logged whether or not the tint worked, so a hit without a material leaves both a warning
        // and this line.
        OrvaneEngine::Debug::Log("SamplePhysicsScript: the ray hit " +
                                 std::string(collider->GetGameObject().GetName()) + " at z " +
                                 std::to_string(hit.get_point().z));
    }
}

// Binds Start and Update under the names the engine calls. Push is left out, as only Update calls
// it.
MonoClass* RegisterSamplePhysicsScript(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SamplePhysicsScript")
        .Parent(monoBehaviour)
        .CppType<SamplePhysicsScript>()
        .Method<&SamplePhysicsScript::Start>("Start")
        .Method<&SamplePhysicsScript::Update>("Update");
}
} // namespace Samples
