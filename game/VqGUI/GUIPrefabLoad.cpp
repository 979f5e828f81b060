/*
 * Turns the prefabs list into live copies laid out under the loader's own transform. LoadPrefab
 * deletes the tracked instances first and then makes new ones, so instances is the record that
 * lets one load replace another. With trackInstances off, copies are returned but not recorded,
 * and a later load does not remove them.
 */
#include "game/VqGUI/GUIPrefabLoad.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"

#include <algorithm>

using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::ObjectRefBase;

bool IsGameObjectHandle(const ObjectRefBase& handle)
{
    MonoClass* const gameObject =
        mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "GameObject");
    // The class must match exactly, so a component's handle gives false, as does an empty one.
    return handle && mono_object_get_class(handle.GetWrapper()) == gameObject;
}

std::optional<std::vector<GameObjectRef>> GUIPrefabLoad::LoadPrefab()
{
    if (keepLoaded)
        return std::nullopt;
    DelAllPrefabObject();
    return AddAllPrefabObject();
}

std::vector<GameObjectRef> GUIPrefabLoad::AddAllPrefabObject()
{
    std::vector<GameObjectRef> made;
    // A copy of the list: a prefab's awake may change what this loader holds.
    const std::vector<ObjectRef<>> toMake = prefabs;
    // The size is read again for each prefab, so a copy is appended even if an earlier awake
    // changed the list. A null prefab still adds an empty reference: three prefabs with the second
    // null give three entries.
    for (size_t i = 0; i < toMake.size(); ++i)
        made.push_back(AddPrefabObject(toMake[i], static_cast<int>(instances.size())));
    return made;
}

GameObjectRef GUIPrefabLoad::AddPrefabObject(const ObjectRef<>& prefab, int index)
{
    if (!prefab)
        return GameObjectRef();
    const ObjectRef<> copy = ObjectRefBase::Instantiate(prefab);
    if (!copy)
        return GameObjectRef();
    // Recorded before the game-object test, so the copy of a lone component is tracked and later
    // deleted although the caller gets an empty reference.
    if (trackInstances)
    {
        // Clamps the position into the list: with 3 instances, -2 becomes 0 and 9 becomes 3, which
        // appends.
        const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), instances.size());
        instances.insert(instances.begin() + static_cast<std::ptrdiff_t>(at), copy);
    }
    if (!IsGameObjectHandle(copy))
        return GameObjectRef();
    const GameObjectRef go(copy.GetWrapper());
    const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(go.get_transform());
    if (rect)
    {
        rect.SetParent(OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()), false);
        rect.set_localPosition(OrvaneEngine::Vector3(0.0f, 0.0f, 0.0f));
        rect.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 0.0f));
    }
    return go;
}

void GUIPrefabLoad::DelPrefabObject(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= instances.size())
        return;
    const ObjectRef<> instance = instances[static_cast<size_t>(index)];
    // The entry leaves the list before the object is destroyed, so code run by the destruction
    // does not find it there.
    instances.erase(instances.begin() + index);
    // At once, not at the end of the frame: a load that follows must not find the old copies.
    if (instance)
        ObjectRefBase::DestroyImmediate(instance);
}

void GUIPrefabLoad::DelAllPrefabObject()
{
    // Goes from the back so that erasing an entry does not shift the ones still to be deleted.
    for (int i = static_cast<int>(instances.size()) - 1; i >= 0; --i)
        DelPrefabObject(i);
    instances.clear();
}

MonoClass* GUIPrefabLoad::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GUIPrefabLoad")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIPrefabLoad>();
}
