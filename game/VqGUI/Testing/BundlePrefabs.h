#pragma once
// The gui bundle's prefabs as the app loads them, for the tests that check their wiring.
#include "game/Global/ResManager.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "scripting-api/GameObjectRef.h"

#include <gtest/gtest.h>

namespace GameWindowTesting
{
// A part is wired when it is live and belongs to the prefab's own hierarchy.
inline bool PartWithin(const ScriptRef<MonoObject>& part, const OrvaneEngine::GameObjectRef& root)
{
    OrvaneEngine::RectTransformRef rect = VqGUI::ItemGui::PartRect(part);
    for (int depth = 0; rect && depth < 16; ++depth)
    {
        if (rect.get_gameObject() == root)
            return true;
        rect = OrvaneEngine::RectTransformRef::From(rect.get_parent());
    }
    return false;
}

// The prefab's behaviour T, its root in root; null (with a failure) when either is missing.
template<class T>
T* LoadedPrefab(const char* path, OrvaneEngine::GameObjectRef& root)
{
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    EXPECT_TRUE(asset) << path;
    if (!asset)
        return nullptr;
    root = OrvaneEngine::GameObjectRef(asset.GetWrapper());
    T* behaviour = root.GetComponent<T>().GetWrapper();
    EXPECT_NE(behaviour, nullptr) << path;
    return behaviour;
}
} // namespace GameWindowTesting
