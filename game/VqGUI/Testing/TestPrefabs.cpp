/*
 * Answers the resource manager's loads from a map of prefabs that the test fills. Put and the
 * installed callback meet on the wrapped path, which is the map's key.
 */
#include "game/VqGUI/Testing/TestPrefabs.h"

#include "game/Global/ResManager.h"

namespace GameWindowTesting
{
TestPrefabs::TestPrefabs()
{
    m_Shelf = OrvaneEngine::GameObjectRef::New("TestPrefabShelf");
    m_Shelf.SetActive(false);
    ResManager::SetAssetSourceForTests(
        [this](const std::string& wrappedPath) -> OrvaneEngine::ObjectRef<>
        {
            // Noted before the lookup, so paths that find nothing are listed too, in wrapped form.
            asked.push_back(wrappedPath);
            const auto found = m_Prefabs.find(wrappedPath);
            if (found == m_Prefabs.end())
                return OrvaneEngine::ObjectRef<>();
            return OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(found->second.GetWrapper()));
        });
}

TestPrefabs::~TestPrefabs()
{
    // The callback captures this object, so it must be removed before the map goes.
    ResManager::SetAssetSourceForTests(nullptr);
}

void TestPrefabs::Put(const std::string& path, const OrvaneEngine::GameObjectRef& prefab)
{
    OrvaneEngine::TransformRef(prefab.get_transform()).SetParent(Shelf(), false);
    // Putting the same path again replaces the earlier entry.
    m_Prefabs[ResManager::WrapAbPath(path)] = prefab;
}

OrvaneEngine::TransformRef TestPrefabs::Shelf() const
{
    return OrvaneEngine::TransformRef(m_Shelf.get_transform());
}
} // namespace GameWindowTesting
