#include "Runtime/SceneManager/OrvaneScene.h"

#include "Runtime/Graphics/Transform.h"

void OrvaneScene::AddRootToScene(OrvaneScene& scene, Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    scene.m_Roots.push_back(node);
    transform.SetRootScene(&scene);
}

void OrvaneScene::RemoveRootFromScene(Transform& transform, bool)
{
    transform.GetSceneRootNode().RemoveFromList();
}

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager s_SceneManager;
    return s_SceneManager;
}
