/*
 * Keeps one process-wide list of the enabled raycasters. A raycaster adds itself in OnEnable and
 * removes itself in OnDisable, and GetRaycasters exposes the list in the order they were enabled.
 */
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"

#include <algorithm>

namespace OrvaneEngine::EventSystems
{
namespace
{
// The function-local static is built on first use, so registration doesn't depend on the
// initialization order of other globals.
std::vector<ScriptRef<BaseRaycaster>>& Registered()
{
    static std::vector<ScriptRef<BaseRaycaster>> s_Registered;
    return s_Registered;
}
} // namespace

void RaycasterManager::AddRaycaster(BaseRaycaster* raycaster)
{
    auto& list = Registered();
    // Adding twice leaves one entry, which is why removal can stop at the first match.
    if (std::find(list.begin(), list.end(), raycaster) == list.end())
        list.emplace_back(raycaster);
}

void RaycasterManager::RemoveRaycasters(BaseRaycaster* raycaster)
{
    auto& list = Registered();
    auto found = std::find(list.begin(), list.end(), raycaster);
    if (found != list.end())
        list.erase(found);
}

const std::vector<ScriptRef<BaseRaycaster>>& RaycasterManager::GetRaycasters()
{
    // This is the live list, not a copy: enabling or disabling a raycaster while looping over it
    // can invalidate the loop's iterators.
    return Registered();
}

void RaycasterManager::ResetForTests()
{
    // Raycasters still enabled stay unlisted until their next OnEnable.
    Registered().clear();
}

void BaseRaycaster::OnEnable()
{
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
}

std::string BaseRaycaster::ToString()
{
    const CameraRef camera = get_eventCamera();
    return "Name: " + GameObjectHandleOf(this).ToString() + "\neventCamera: " + camera.ToString() +
           "\nsortOrderPriority: " + std::to_string(get_sortOrderPriority()) +
           "\nrenderOrderPriority: " + std::to_string(get_renderOrderPriority());
}

MonoClass* BaseRaycaster::Class()
{
    return mono_class_from_name(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                                "BaseRaycaster");
}

MonoClass* BaseRaycaster::Register(MonoClass* uiBehaviour)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "BaseRaycaster")
        .Parent(uiBehaviour)
        .Abstract();
}
} // namespace OrvaneEngine::EventSystems
