#pragma once
// Inside the kit: the broad phase of a kit scene. An actor joins the world as soon as it joins the
// scene, but a component's creation goes on to place the actor, give it its shape and so build
// its object again, and its removal builds an empty object once more just before the actor leaves:
// three objects placed in and taken out of Bullet's tree for one that stays. So the proxy of the
// object added last waits: its insert and its moves are kept, and the first other use of the broad
// phase (another object's proxy, a step, a test, a look at the pairs) makes them, in their order,
// on the same tree as then. When the object leaves the world before that, its proxy never enters
// the tree: an insert and removal of one leaf leave Bullet's trees, stage lists and pair list as
// they were, so only what they count is brought up to date (the proxy number, the new pairs its
// bounds met, the moves and the clean-up flag), as the next step's clean-up reads them.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

class btCollisionObject;

namespace physx
{
class KitBroadphase final : public btDbvtBroadphase
{
public:
    // The proxy the world asks for next (the object the scene adds next) waits.
    void DeferNextProxy();
    bool Waiting(const btCollisionObject& object) const { return m_Waiting && m_Object == &object; }
    // The waiting object leaves the world without its proxy ever entering the tree; it holds no
    // proxy afterwards, so the world removes it from its lists alone.
    void Withdraw(btCollisionObject& object);
    // The waiting proxy's insert and moves are made now.
    void Settle();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override;
    const btOverlappingPairCache* getOverlappingPairCache() const override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override;

private:
    struct Bounds
    {
        btVector3 min, max;
    };
    // A waiting object moved this often is placed: a body teleported again and again before any
    // step keeps no growing list.
    static constexpr size_t kMostMoves = 8;

    // How many leaves of the two trees the volume meets: the pairs a leaf of that volume would
    // report (its own leaf is never one of them).
    int LeavesMeeting(const btDbvtVolume& volume) const;
    // The proxy the caller holds, placed if it is the waiting one.
    btBroadphaseProxy* Placed(btBroadphaseProxy* proxy);
    void SettleConst() const { const_cast<KitBroadphase*>(this)->Settle(); }

    bool m_DeferNext = false;
    bool m_Waiting = false;
    btBroadphaseProxy m_Stand; // the handle the waiting object holds meanwhile
    btCollisionObject* m_Object = nullptr;
    int m_ShapeType = 0, m_Group = 0, m_Mask = 0;
    btDispatcher* m_Dispatcher = nullptr;
    Bounds m_Created{};
    std::vector<Bounds> m_Moves;
};
} // namespace physx
