#pragma once
// The scene's list of root transforms and the scene manager's notion of the active scene
// and of the scene being integrated on the main thread: what transforms need of scenes.
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class Transform;

class OrvaneScene
{
public:
    OrvaneScene() = default;
    OrvaneScene(const OrvaneScene&) = delete;
    OrvaneScene& operator=(const OrvaneScene&) = delete;

    // Appends a transform that is not in a root list and records the scene in it.
    static void AddRootToScene(OrvaneScene& scene, Transform& transform);
    // Unlinks a transform that is in a root list; the recorded scene stays.
    static void RemoveRootFromScene(Transform& transform, bool flag);

    List<Transform>& GetRoots() { return m_Roots; }

private:
    List<Transform> m_Roots;
};

class RuntimeSceneManager
{
public:
    OrvaneScene* GetActiveScene() const { return m_ActiveScene; }
    void SetActiveScene(OrvaneScene* scene) { m_ActiveScene = scene; }
    void BeginIntegrateMainThread(OrvaneScene* scene) { m_IntegrationStack.push_back(scene); }
    void EndIntegrateMainThread()
    {
        if (!m_IntegrationStack.empty())
            m_IntegrationStack.pop_back();
    }
    // The top of the integration stack, or null.
    OrvaneScene* GetIntegratingScene() const
    {
        return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back();
    }

private:
    OrvaneScene* m_ActiveScene = nullptr;
    std::vector<OrvaneScene*> m_IntegrationStack;
};

RuntimeSceneManager& GetSceneManager();
