/*
 * Hands out copies of the chat's prefabs: a name goes to the source a test has set, otherwise to
 * the resource manager, and the prefab that comes back is instantiated.
 */
#include "game/VqGUI/Chat/ChatPrefabs.h"

#include "game/Global/ResManager.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

namespace VqGUI::Chat
{
namespace
{
ChatPrefabSource& Source()
{
    static ChatPrefabSource source;
    return source;
}

OrvaneEngine::GameObjectRef LoadPrefab(const std::string& name)
{
    // A set source replaces the bundles entirely: even its empty answer is returned without a
    // second lookup.
    if (Source())
        return Source()(name);
    if (ResManager::InstanceIfExists() == nullptr)
        return OrvaneEngine::GameObjectRef();
    const OrvaneEngine::ObjectRef<> asset =
        ResManager::LoadAsset<OrvaneEngine::Object>(std::string(kChatPrefabFolder) + name + kChatPrefabSuffix);
    MonoObject* wrapper = asset.GetWrapper();
    // The wrapper is cast without a check of its own below, so its class is compared first; an
    // asset of another type gives an empty handle.
    if (wrapper == nullptr || mono_object_get_class(wrapper) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(wrapper));
}
} // namespace

OrvaneEngine::GameObjectRef InstantiateChatPrefab(const std::string& name)
{
    const OrvaneEngine::GameObjectRef prefab = LoadPrefab(name);
    if (!prefab)
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(OrvaneEngine::ObjectRefBase::Instantiate(prefab).GetWrapper());
}

void SetChatPrefabSourceForTests(ChatPrefabSource source)
{
    Source() = std::move(source);
}
} // namespace VqGUI::Chat
