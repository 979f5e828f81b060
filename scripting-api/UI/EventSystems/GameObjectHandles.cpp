#include "scripting-api/UI/EventSystems/GameObjectHandles.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::EventSystems
{
Orvane::GameObject* NativeGameObject(const GameObjectRef& handle)
{
    if (!handle)
        return nullptr;
    return dynamic_cast<Orvane::GameObject*>(static_cast<::Object*>(handle.GetCachedPtr()));
}

GameObjectRef HandleOf(Orvane::GameObject* go)
{
    if (go == nullptr)
        return GameObjectRef();
    return GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(go)));
}

GameObjectRef HandleOf(Transform* transform)
{
    return HandleOf(transform != nullptr ? transform->GetGameObjectPtr() : nullptr);
}

GameObjectRef GameObjectHandleOf(const MonoObject* component)
{
    return HandleOf(UI::GameObjectOf(component));
}
} // namespace OrvaneEngine::EventSystems
