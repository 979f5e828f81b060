/*
 * Keeps one scene's identity, its intrusive list of root transforms and the instance IDs of its
 * per-scene settings managers. Loading fills the manager slots from an awake queue or creates what
 * is missing, activation copies them into the global manager context, and unloading destroys roots
 * and managers in separate steps. Managers are held by ID and looked up at each use, so one
 * destroyed elsewhere reads as null instead of leaving a dangling pointer.
 */
#include "Runtime/SceneManager/OrvaneScene.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

OrvaneScene::OrvaneScene(int handle, const std::string& path, const std::string& sharedAssetsPath,
                         const OrvaneGUID& guid, int buildIndex)
    : m_Handle(handle), m_SharedAssetsPath(sharedAssetsPath), m_BuildIndex(buildIndex)
{
    SetPathAndGUID(path, guid);
}

void OrvaneScene::SetPathAndGUID(const std::string& path, const OrvaneGUID& guid)
{
    m_Path = path;
    m_Name = DeletePathNameExtension(GetLastPathNameComponent(path));
    m_GUID = guid;
}

void OrvaneScene::AddRootToScene(OrvaneScene& scene, Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    // A transform already linked in a root list stays there and keeps its recorded scene, so
    // moving one between scenes needs RemoveRootFromScene first.
    if (node.IsInList())
        return;
    scene.m_Roots.push_back(node);
    transform.SetRootScene(&scene);
}

void OrvaneScene::RemoveRootFromScene(Transform& transform, bool)
{
    transform.GetSceneRootNode().RemoveFromList();
}

size_t OrvaneScene::GetRootCount() const
{
    return m_Roots.size_slow();
}

void OrvaneScene::ClearRoots()
{
    m_Roots.clear();
}

void OrvaneScene::UnloadSceneObjects()
{
    // The head is read again on each pass because destroying one root may unlink others, which
    // would invalidate a stored iterator.
    while (!m_Roots.empty())
    {
        ListNode<Transform>* node = m_Roots.begin();
        Transform& root = *node->GetData();
        Orvane::GameObject* gameObject = root.GetGameObjectPtr();
        // A root without a game object is destroyed as a bare transform.
        DestroyObjectHighLevel(gameObject != nullptr ? static_cast<Object*>(gameObject) : &root, false);
        // A refused destruction must not loop forever. The node is only dereferenced while it
        // is still linked (a destroyed root unlinked itself).
        if (!m_Roots.empty() && m_Roots.begin() == node)
            node->RemoveFromList();
    }
}

// ---- Per-scene settings managers ----

void OrvaneScene::ExtractLevelGameManagers(AwakeFromLoadQueue& queue)
{
    const ManagerContext& context = GetManagerContext();
    for (int i = 0; i < kLevelGameManagerCount; ++i)
    {
        m_LevelGameManagers[i] = 0;
        // Slot i maps to context slot kSceneSettings + i, so with the scene settings starting at
        // 23, i = 2 reads the class for slot 25.
        const ClassIDType classID = context.m_ManagerClassIDs[ManagerContext::kSceneSettings + i];
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(0))
        {
            if (item.classID != classID)
                continue;
            // The first live manager of a class wins; later ones are reported and left out of the
            // slot. A recorded ID whose object is gone does not block a replacement.
            if (m_LevelGameManagers[i] != 0 && Object::IDToPointer(m_LevelGameManagers[i]) != nullptr)
            {
                ErrorString(
                    Format("Multiple managers are loaded of type: %s", Object::ClassIDToString(classID)).c_str());
                continue;
            }
            if (dynamic_object_cast<LevelGameManager>(item.object) != nullptr)
                m_LevelGameManagers[i] = item.instanceID;
        }
        // A class ID of -1 marks a slot with no manager class, so nothing is created for it.
        if (classID == -1 || (m_LevelGameManagers[i] != 0 && Object::IDToPointer(m_LevelGameManagers[i]) != nullptr))
            continue;
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(Object::ClassIDToString(classID));
        m_LevelGameManagers[i] = manager->GetInstanceID();
    }
}

void OrvaneScene::CreateLevelGameManagers()
{
    // With no queued items to match, each slot that has a class falls through to the creation
    // step.
    AwakeFromLoadQueue empty(kMemSceneManager);
    ExtractLevelGameManagers(empty);
}

void OrvaneScene::RegisterLevelGameManagersWithManagerContext()
{
    for (int i = 0; i < kLevelGameManagerCount; ++i)
    {
        // A slot without a live manager is skipped, which leaves the context's previous pointer in
        // place.
        if (Object* manager = Object::IDToPointer(m_LevelGameManagers[i]))
            SetManagerPtrInContext(ManagerContext::kSceneSettings + i, manager);
    }
}

void OrvaneScene::UnloadLevelGameManagers()
{
    for (int i = 0; i < kLevelGameManagerCount; ++i)
    {
        Object* manager = Object::IDToPointer(m_LevelGameManagers[i]);
        if (manager != nullptr)
        {
            // The context must not keep a pointer to a destroyed manager.
            if (GetManagerPtrFromContext(ManagerContext::kSceneSettings + i) == manager)
                SetManagerPtrInContext(ManagerContext::kSceneSettings + i, nullptr);
            DestroyObjectHighLevel(manager, false);
        }
        // Zeroing the ID makes a second call find nothing to destroy.
        m_LevelGameManagers[i] = 0;
    }
}

void OrvaneScene::MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state) const
{
    for (int id : m_LevelGameManagers)
        MarkInstanceIDAsRoot(id, state);
}
