/*
 * Forwards a script canvas group's alpha and interaction switches to the engine group on the same
 * game object, holding no values of its own. OnEnable finds or adds the engine group; after that
 * the accessors reach it through Native(), which looks it up on each call. The raycast filter
 * answers from the same blocksRaycasts switch.
 */
#include "scripting-api/CanvasGroup.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/UI/CanvasGroup.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine
{
::UI::CanvasGroup* CanvasGroup::Native() const
{
    // Nothing is cached, so an engine group that has been removed reads as null here. The exact
    // class match makes the static_cast valid.
    Orvane::GameObject* go = UI::GameObjectOf(this);
    if (go == nullptr)
        return nullptr;
    return static_cast<::UI::CanvasGroup*>(go->QueryComponentExactTypeImplementation(::UI::CanvasGroup::kClassID));
}

// Reads before the engine group exists answer its defaults; writes then do nothing.
float CanvasGroup::get_alpha() const
{
    ::UI::CanvasGroup* native = Native();
    return native != nullptr ? native->GetAlpha() : 1.0f;
}

void CanvasGroup::set_alpha(float value)
{
    if (::UI::CanvasGroup* native = Native())
        native->SetAlpha(value);
}

bool CanvasGroup::get_interactable() const
{
    ::UI::CanvasGroup* native = Native();
    // The null test comes first and yields true: a group without its engine part does not disable
    // interaction.
    return native == nullptr || native->GetInteractable();
}

void CanvasGroup::set_interactable(bool value)
{
    if (::UI::CanvasGroup* native = Native())
        native->SetInteractable(value);
}

bool CanvasGroup::get_blocksRaycasts() const
{
    ::UI::CanvasGroup* native = Native();
    return native == nullptr || native->GetBlocksRaycasts();
}

void CanvasGroup::set_blocksRaycasts(bool value)
{
    if (::UI::CanvasGroup* native = Native())
        native->SetBlocksRaycasts(value);
}

bool CanvasGroup::get_ignoreParentGroups() const
{
    ::UI::CanvasGroup* native = Native();
    // Here the default is false, so the null test is joined with && where the two switches above
    // use ||.
    return native != nullptr && native->GetIgnoreParentGroups();
}

void CanvasGroup::set_ignoreParentGroups(bool value)
{
    if (::UI::CanvasGroup* native = Native())
        native->SetIgnoreParentGroups(value);
}

bool CanvasGroup::IsRaycastLocationValid(const Vector2&, const MonoObject*)
{
    // The position and the camera play no part: the whole group answers alike, wherever the ray
    // lands.
    return get_blocksRaycasts();
}

void CanvasGroup::OnEnable()
{
    // The one place that may add the engine group. The result is still tested, as no component may
    // come back.
    if (auto* native =
            static_cast<::UI::CanvasGroup*>(UI::EngineComponentOf(this, ::UI::CanvasGroup::kClassID, "CanvasGroup")))
        native->SetEnabled(true);
}

void CanvasGroup::OnDisable()
{
    // Looks up without adding, so disabling creates nothing.
    if (::UI::CanvasGroup* native = Native())
        native->SetEnabled(false);
}

MonoClass* CanvasGroup::Register()
{
    // The parent class is found by name in this image and must already be registered there.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder builder = ManagedClassBuilder(image, "OrvaneEngine", "CanvasGroup");
    builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
        .CppType<CanvasGroup>()
        .Method<&CanvasGroup::OnEnable>("OnEnable")
        .Method<&CanvasGroup::OnDisable>("OnDisable");
    return builder;
}
} // namespace OrvaneEngine
