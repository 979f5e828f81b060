#include "Runtime/Dynamics/PhysicsFiltering.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <vector>

using namespace physx;

namespace PhysicsFilteringDetail
{
namespace
{
void LogLayerRange()
{
    char message[64];
    std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", PhysicsManager::kLayerCount - 1);
    ErrorString(message);
}

bool InLayerRange(int layer)
{
    return layer >= 0 && layer < PhysicsManager::kLayerCount;
}
} // namespace
} // namespace PhysicsFilteringDetail
using namespace PhysicsFilteringDetail;

PxFilterFlags SimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                     PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                     PxPairFlags& pairFlags, const void*, PxU32)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool layersIgnored =
        manager != nullptr && manager->GetIgnoreCollision(static_cast<int>(filterData0.word0 & 0xFF),
                                                          static_cast<int>(filterData1.word0 & 0xFF));
    if ((filterData0.word2 & kFilterDisabled) != 0 || layersIgnored || (filterData1.word2 & kFilterDisabled) != 0)
        return PxFilterFlag::eSUPPRESS;
    PxU32 flags = ((filterData0.word0 | filterData1.word0) >> 8) & 0xFFFF;
    if (((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER) != 0)
        flags |= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    // One side continuous and the other static, or one continuous dynamic and the other dynamic.
    if ((((filterData1.word2 >> 2) & filterData0.word2) | ((filterData0.word2 >> 2) & filterData1.word2)) & 0x3FF3)
        flags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT;
    pairFlags = static_cast<PxPairFlags>(flags);
    return PxFilterFlag::eDEFAULT;
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    if (!InLayerRange(layer1) || !InLayerRange(layer2))
    {
        LogLayerRange();
        return false;
    }
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (!InLayerRange(layer1) || !InLayerRange(layer2))
    {
        LogLayerRange();
        return;
    }
    if (GetIgnoreCollision(layer1, layer2) == ignore)
        return;
    if (ignore)
    {
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // Pairs with a static actor are filtered again through their dynamic actor.
    const PxActorTypeSelectionFlags types =
        PxActorTypeSelectionFlag::eRIGID_STATIC | PxActorTypeSelectionFlag::eRIGID_DYNAMIC;
    std::vector<PxActor*> actors(scene->getNbActors(types));
    scene->getActors(types, actors.data(), static_cast<PxU32>(actors.size()));
    std::vector<PxShape*> shapes;
    for (PxActor* actor : actors)
    {
        if (actor->getType() != PxActorType::eRIGID_DYNAMIC)
            continue;
        auto* body = static_cast<PxRigidActor*>(actor);
        shapes.resize(body->getNbShapes());
        body->getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
        for (const PxShape* shape : shapes)
        {
            const int layer = static_cast<int>(shape->getSimulationFilterData().word0 & 0xFF);
            if (layer == layer1 || layer == layer2)
            {
                scene->resetFiltering(*actor);
                break;
            }
        }
    }
}
