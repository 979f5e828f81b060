/*
 * Update pushes the object along x through its character controller, and the collision callback
 * reacts to the first contact with an object named "Wall". The m_Tinted flag makes that reaction
 * happen once, while the walking goes on.
 */
#include "scripting-api/SampleCharacterWalker.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <string>

namespace Samples
{
void SampleCharacterWalker::Update()
{
    Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this);
    if (self == nullptr)
        return;
    // The controller is looked up on every call, so an object without one just stands still.
    if (auto* controller = self->QueryComponent<CharacterController>())
        controller->SimpleMove(Vector3f(kSpeed, 0.0f, 0.0f));
}

void SampleCharacterWalker::OnControllerColliderHit(OrvaneEngine::ControllerColliderHit* hit)
{
    // Contact can be reported again and again while the object keeps walking into the wall; after
    // the first reaction the flag ends the call here.
    if (m_Tinted || hit == nullptr)
        return;
    const Orvane::GameObject* other = OrvaneEngine::UI::GameObjectOf(hit->m_Collider.Get());
    Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this);
    // The name has to match exactly, case included. Contacts with other objects leave the flag
    // unset, so a later wall still counts.
    if (other == nullptr || self == nullptr || std::string(other->GetName()) != "Wall")
        return;
    // Set before the renderer is looked up, so the hit is logged once even when there is no
    // renderer or material to colour.
    m_Tinted = true;
    if (auto* renderer = self->QueryComponent<Renderer>())
        if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
            material->set_color(m_Tint);
    OrvaneEngine::Debug::Log("SampleCharacterWalker: " + std::string(self->GetName()) + " hit Wall");
}

MonoClass* RegisterSampleCharacterWalker(MonoImage* image)
{
    // The engine assembly has to be loaded before this runs, because the parent class is looked up
    // in its image.
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    return ManagedClassBuilder(image, "Samples", "SampleCharacterWalker")
        .Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"))
        .CppType<SampleCharacterWalker>()
        .Method<&SampleCharacterWalker::Update>("Update")
        .Method<&SampleCharacterWalker::OnControllerColliderHit>("OnControllerColliderHit");
}
} // namespace Samples
