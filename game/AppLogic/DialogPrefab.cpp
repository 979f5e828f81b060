/*
 * Turns a prefab path into a dialog instance that is parented, laid out and still hidden.
 * LoadDialogPrefab asks the source kept in DialogPrefabSourceSlot first and falls back to
 * ResManager when that source is empty. InstantiateDialogPrefab turns both kinds of failure into
 * an empty handle, so a caller needs to test only the result.
 */
#include "game/AppLogic/DialogPrefab.h"

#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

namespace AppLogic
{
namespace
{
DialogPrefabSource& DialogPrefabSourceSlot()
{
    static DialogPrefabSource source;
    return source;
}

OrvaneEngine::GameObjectRef LoadDialogPrefab(const std::string& path)
{
    if (DialogPrefabSourceSlot())
        return DialogPrefabSourceSlot()(path);
    // Without a resource manager the handle is empty, and the caller logs it just like a missing
    // prefab.
    if (ResManager::InstanceIfExists() == nullptr)
        return OrvaneEngine::GameObjectRef();
    // The bundle's entry is the prefab's root game object; anything else there is no prefab.
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    MonoObject* wrapper = asset.GetWrapper();
    // The null test must come first, since the class can be read only from an existing object.
    if (wrapper == nullptr || mono_object_get_class(wrapper) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(wrapper));
}
} // namespace

void SetDialogPrefabSourceForTests(DialogPrefabSource source)
{
    DialogPrefabSourceSlot() = std::move(source);
}

OrvaneEngine::GameObjectRef InstantiateDialogPrefab(const std::string& path, const OrvaneEngine::TransformRef& parent,
                                                    const char* owner)
{
    const OrvaneEngine::GameObjectRef prefab = LoadDialogPrefab(path);
    if (!prefab)
    {
        LogModule::Warn("{0}: no dialog prefab {1}", owner, path);
        return OrvaneEngine::GameObjectRef();
    }
    const OrvaneEngine::GameObjectRef instance(OrvaneEngine::ObjectRefBase::Instantiate(prefab).GetWrapper());
    if (!instance)
    {
        LogModule::Warn("{0}: the dialog prefab {1} did not instantiate", owner, path);
        return OrvaneEngine::GameObjectRef();
    }
    // When the root yields no RectTransform, the instance is still parented, scaled and hidden;
    // only the two rect writes are skipped.
    const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(instance.get_transform());
    const OrvaneEngine::TransformRef transform(instance.get_transform());
    transform.SetParent(parent, false);
    // Scale and anchored position are relative to the parent, so they are written after SetParent.
    transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
    if (rect)
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 0.0f));
    instance.SetActive(false);
    if (rect)
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 0.0f));
    return instance;
}
} // namespace AppLogic
