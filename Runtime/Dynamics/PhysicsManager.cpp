#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

void PhysicsManager::UpdateCloths()
{
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    m_SkinnedCloths.clear();
    for (SkinnedMeshRenderer* renderer : skinned)
        m_SkinnedCloths.push_back(renderer->GetInstanceID());
}

void PhysicsManager::FinishUpdatingCloths()
{
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int id : m_SkinnedCloths)
        if (auto* renderer = dynamic_object_cast<SkinnedMeshRenderer>(InstanceIDToObject(id)))
            renderers.push_back(renderer);
    m_SkinnedCloths.clear();
    SkinnedMeshRenderer::UploadCloths(renderers);
}
