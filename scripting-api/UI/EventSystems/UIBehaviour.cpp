/*
 * Answers the activity and destruction questions from the engine side and describes the base class
 * to the script runtime. Register builds the class with its messages; Class finds it again by
 * image, namespace and name, so Register has to come first.
 */
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::EventSystems
{
bool UIBehaviour::IsActive() const
{
    // Being virtual, this can be narrowed by a subclass; script calls reach the override too.
    return UI::IsActiveAndEnabled(this);
}

bool UIBehaviour::IsDestroyed() const
{
    // The script object can outlive its engine object, so the test is on the native pointer and
    // not on this object.
    return UI::NativeOf(this) == nullptr;
}

MonoClass* UIBehaviour::Class()
{
    return mono_class_from_name(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                                "UIBehaviour");
}

MonoClass* UIBehaviour::Register()
{
    // Two images are needed: the parent MonoBehaviour is looked up in the engine's, while this
    // class is added to the UI's. The parent must already be registered there.
    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    MonoImage* ui = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // The messages are virtual: a subclass's override runs through the base's binding.
    return ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "UIBehaviour")
        .Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"))
        .Abstract()
        .Method<&UIBehaviour::Awake>("Awake")
        .Method<&UIBehaviour::OnEnable>("OnEnable")
        .Method<&UIBehaviour::Start>("Start")
        .Method<&UIBehaviour::OnDisable>("OnDisable")
        .Method<&UIBehaviour::OnDestroy>("OnDestroy")
        .Method<&UIBehaviour::IsActive>("IsActive")
        .Method<&UIBehaviour::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange")
        .Method<&UIBehaviour::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged")
        .Method<&UIBehaviour::OnTransformParentChanged>("OnTransformParentChanged")
        .Method<&UIBehaviour::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties")
        .Method<&UIBehaviour::OnCanvasGroupChanged>("OnCanvasGroupChanged")
        .Method<&UIBehaviour::OnCanvasHierarchyChanged>("OnCanvasHierarchyChanged")
        .Method<&UIBehaviour::IsDestroyed>("IsDestroyed");
}
} // namespace OrvaneEngine::EventSystems
