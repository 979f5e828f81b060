/*
 * Holds back the tree insert of a newly created Bullet proxy and hands out a placeholder instead.
 * While it waits, moves are queued; Settle then makes the real proxy, replays the moves in order
 * and gives the object its new handle. Withdraw drops the waiting proxy without touching the trees
 * and brings the base class's counters to where a real insert and removal would have left them.
 * Overrides that need the trees or the pair cache settle first, and there is room for one waiting
 * proxy at a time.
 */
#include "Platform/Physics3D/KitBroadphase.h"

#include "Platform/Physics3D/KitHooks.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <atomic>

namespace physx
{
namespace
{
// Shared by all broadphases. Relaxed order is enough because the flag publishes no other data.
std::atomic<bool> s_DeferProxies{true};

struct LeafCounter : btDbvt::ICollide
{
    int count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};
} // namespace

void kit::SetDeferredProxies(bool defer)
{
    s_DeferProxies.store(defer, std::memory_order_relaxed);
}

// Arms one createProxy call. The switch is read here, so changing it later does not affect a call
// already armed.
void KitBroadphase::DeferNextProxy()
{
    m_DeferNext = s_DeferProxies.load(std::memory_order_relaxed);
}

// Searches both the dynamic and the fixed tree, as the base insert does. The waiting proxy has no
// leaf, so it cannot count itself.
int KitBroadphase::LeavesMeeting(const btDbvtVolume& volume) const
{
    LeafCounter counter;
    m_sets[0].collideTV(m_sets[0].m_root, volume, counter);
    m_sets[1].collideTV(m_sets[1].m_root, volume, counter);
    return counter.count;
}

void KitBroadphase::Settle()
{
    if (!m_Waiting)
        return;
    // Cleared before the base calls, so a nested Settle would find nothing to do.
    m_Waiting = false;
    // Starts from the original bounds, not the latest, because the leaf's final volume depends on
    // each move in turn.
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(m_Created.min, m_Created.max, m_ShapeType, m_Object,
                                                             m_Group, m_Mask, m_Dispatcher);
    for (const Bounds& move : m_Moves)
        btDbvtBroadphase::setAabb(proxy, move.min, move.max, m_Dispatcher);
    m_Moves.clear();
    m_Object->setBroadphaseHandle(proxy);
}

void KitBroadphase::Withdraw(btCollisionObject& object)
{
    if (!Waiting(object))
        return;
    m_Waiting = false;
    // What the insert, the moves and the removal would have left behind besides the trees and the
    // pair list, which they give back as they were. The insert numbers the proxy and reports every
    // leaf its bounds meet as a pair (each counted, filtered or not); each move is counted, and
    // one that leaves the leaf's volume widens it by the margin and reports again; the removal asks
    // for the next clean-up.
    ++m_gid;
    btDbvtVolume leaf = btDbvtVolume::FromMM(m_Created.min, m_Created.max);
    if (!m_deferedcollide)
        m_newpairs += LeavesMeeting(leaf);
    // Tracks the plain bounds apart from the widened leaf; the base measures movement from the
    // proxy's own bounds.
    Bounds last = m_Created;
    for (const Bounds& move : m_Moves)
    {
        btDbvtVolume aabb = btDbvtVolume::FromMM(move.min, move.max);
        bool collide = false;
        ++m_updates_call;
        if (Intersect(leaf, aabb))
        {
            const btVector3 delta = move.min - last.min;
            // Half the size times the prediction, pointed along the movement. For example, going
            // from x 0..2 to -1..1 with a prediction of 0.5 gives -0.5, which stretches only the
            // lower side.
            btVector3 velocity(((last.max - last.min) / 2) * m_prediction);
            for (int axis = 0; axis < 3; ++axis)
                if (delta[axis] < 0)
                    velocity[axis] = -velocity[axis];
            if (!leaf.Contain(aabb))
            {
                aabb.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
                aabb.SignedExpand(velocity);
                leaf = aabb;
                ++m_updates_done;
                collide = true;
            }
        }
        else
        {
            // A jump clear of the old volume takes the exact bounds, with no margin or prediction.
            leaf = aabb;
            ++m_updates_done;
            collide = true;
        }
        last = move;
        if (collide)
        {
            m_needcleanup = true;
            if (!m_deferedcollide)
                m_newpairs += LeavesMeeting(leaf);
        }
    }
    m_needcleanup = true;
    m_Moves.clear();
    object.setBroadphaseHandle(nullptr);
}

// Turns the placeholder into the real proxy, settling if needed. Other proxies pass through
// without settling, so callers still call Settle themselves.
btBroadphaseProxy* KitBroadphase::Placed(btBroadphaseProxy* proxy)
{
    if (proxy != &m_Stand || !m_Waiting)
        return proxy;
    btCollisionObject* object = m_Object;
    Settle();
    return object->getBroadphaseHandle();
}

btBroadphaseProxy* KitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                              void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                              btDispatcher* dispatcher)
{
    // The single slot must be emptied before it can be filled again.
    Settle();
    if (!m_DeferNext)
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                             collisionFilterMask, dispatcher);
    m_DeferNext = false;
    // The world hands the object itself as the proxy's user pointer.
    m_Object = static_cast<btCollisionObject*>(userPtr);
    m_Created = {aabbMin, aabbMax};
    m_ShapeType = shapeType;
    m_Group = collisionFilterGroup;
    m_Mask = collisionFilterMask;
    m_Dispatcher = dispatcher;
    // A plain proxy without a tree leaf. It must not reach the base methods, which cast to their
    // own proxy type.
    m_Stand = btBroadphaseProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    m_Waiting = true;
    return &m_Stand;
}

void KitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    proxy = Placed(proxy);
    // Destroying another proxy also settles the waiting one first, keeping inserts and removals in
    // call order.
    Settle();
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void KitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                            btDispatcher* dispatcher)
{
    // When the queue is full, the next move settles everything and is then applied directly.
    if (proxy == &m_Stand && m_Waiting && m_Moves.size() < kMostMoves)
    {
        m_Moves.push_back({aabbMin, aabbMax});
        m_Stand.m_aabbMin = aabbMin;
        m_Stand.m_aabbMax = aabbMax;
        return;
    }
    proxy = Placed(proxy);
    Settle();
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void KitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    // Answers from the placeholder, whose bounds follow the queued moves, so reading them does not
    // force the insert.
    if (proxy == &m_Stand && m_Waiting)
    {
        aabbMin = m_Stand.m_aabbMin;
        aabbMax = m_Stand.m_aabbMax;
        return;
    }
    btDbvtBroadphase::getAabb(proxy, aabbMin, aabbMax);
}

void KitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                            const btVector3& aabbMin, const btVector3& aabbMax)
{
    // Otherwise the ray would miss the waiting object.
    Settle();
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void KitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback)
{
    Settle();
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
}

void KitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    Settle();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

btOverlappingPairCache* KitBroadphase::getOverlappingPairCache()
{
    Settle();
    return btDbvtBroadphase::getOverlappingPairCache();
}

const btOverlappingPairCache* KitBroadphase::getOverlappingPairCache() const
{
    SettleConst();
    return btDbvtBroadphase::getOverlappingPairCache();
}

void KitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    SettleConst();
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
}

void KitBroadphase::resetPool(btDispatcher* dispatcher)
{
    // The base resets only when its trees are empty, so a waiting proxy has to be in them to be
    // counted.
    Settle();
    btDbvtBroadphase::resetPool(dispatcher);
}

void KitBroadphase::printStats()
{
    Settle();
    btDbvtBroadphase::printStats();
}
} // namespace physx
