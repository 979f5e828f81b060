/*
 * Runs the 2D world and keeps the transforms in line with it. FixedUpdate prepares interpolation,
 * steps Box2D, writes the poses back by hierarchy depth, and then runs effectors, breaks joints
 * and reports collisions. DynamicUpdate places interpolated bodies between steps from the poses
 * FixedUpdate recorded. Both switch off the colliders' transform messages while they write. The
 * manager also holds the ignored collider pairs, which are keyed without regard to order.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// ---- Collider pairs ----

ColliderPair MakeColliderPair(Collider2D* a, Collider2D* b)
{
    // Sorting by instance ID gives both argument orders the same key: IDs 7 and 3 become {3, 7}
    // either way.
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    return ColliderPair{a, b};
}

size_t ColliderPairHashFunctor::operator()(const ColliderPair& pair) const
{
    // The reserved keys hash without being objects.
    const auto id = [](Collider2D* collider) -> uint32_t
    {
        const auto bits = reinterpret_cast<uintptr_t>(collider);
        // Null and all ones are the pointers in the empty and deleted keys below; asking them for
        // an instance ID would read through an invalid pointer.
        return bits == 0 || bits == UINTPTR_MAX ? static_cast<uint32_t>(bits)
                                                : static_cast<uint32_t>(collider->GetInstanceID());
    };
    return HashColliderInstanceIDs(id(pair.first), id(pair.second));
}

ColliderPair ColliderPairEmptyKey()
{
    return ColliderPair{};
}

ColliderPair ColliderPairDeletedKey()
{
    // An address no collider can have, and different from the empty key, so the map can tell an
    // erased slot from an unused one.
    Collider2D* const allBits = reinterpret_cast<Collider2D*>(UINTPTR_MAX);
    return ColliderPair{allBits, allBits};
}

namespace
{
// q turned so that its Z angle becomes bodyAngle, any tilt about X or Y kept.
Quaternionf WithBodyZAngle(Quaternionf q, float bodyAngle)
{
    // Without tilt (every body the physics alone turns) the turn about Z by bodyAngle minus the
    // current angle is the rotation by bodyAngle itself: no need to measure the current angle.
    if (q.x == 0.0f && q.y == 0.0f)
        return Quaternionf(0.0f, 0.0f, std::sin(bodyAngle * 0.5f), std::cos(bodyAngle * 0.5f));
    // q and -q are the same rotation; choosing the one with w >= 0 keeps the half angle within -90
    // to 90 degrees.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    const float halfAngle = std::atan2(q.z, q.w);
    // Only the difference is applied, which preserves the tilt. With z equal to w the half angle
    // is 45 degrees and the current angle 90, so a body angle of 120 turns q by 30.
    return RotateAboutWorldZ(q, bodyAngle - 2.0f * halfAngle);
}

void SetBodyTransformPose(Rigidbody2D& body, Transform& transform, const Vector3f& position,
                          const Quaternionf& rotation)
{
    RigidbodyMovementState2D& state = body.GetMovementState();
    // Raised just for the duration of the transform call, so that code reached from it can tell
    // this write from a move made by others.
    state.m_Writing = true;
    transform.SetPositionAndRotationSafe(position, rotation);
    state.m_Written.position = position;
    state.m_Written.rotation = rotation;
    state.m_Writing = false;
}
} // namespace

// ---- The manager ----

Physics2DManager::Physics2DManager()
{
    InitializeColliderPairMap(m_IgnoredPairs);
    dynamic_array<ClassIDType> colliders;
    // Collects the classes derived from Collider2D once, as the message is switched per class in
    // SetTransformMessageEnabled.
    Object::FindAllDerivedClasses(Collider2D::kClassID, colliders, false);
    for (ClassIDType classID : colliders)
        m_TransformMessageClassIDs.push_back(classID);
}

Physics2DManager::~Physics2DManager() = default;

Physics2DManager* GetPhysicsManager2DPtr()
{
    return static_cast<Physics2DManager*>(GetIPhysics2D());
}

Physics2DManager& GetPhysicsManager2D()
{
    return *GetPhysicsManager2DPtr();
}

void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    // Covers the collider classes alone; DynamicUpdate switches the rigid body's own bit
    // separately.
    for (int classID : m_TransformMessageClassIDs)
        handler.SetMessageCallbackBit(classID, kTransformChanged.messageID, enabled);
    m_TransformMessageEnabled = enabled;
}

void Physics2DManager::AddRigidbodyUpdates(Rigidbody2D& body)
{
    // Shallow bodies are written back first, so a child's pose is set after its parent has moved
    // it. Bodies deeper than the last list share that list.
    const int depth = std::min(GetTransformDepth(body.GetGameObject().GetComponentTransform()), kDepthListCount - 1);
    // The body may already sit in the list of another depth, for example after a change of parent.
    body.GetUpdateNode().RemoveFromList();
    m_RigidbodyLists[depth].push_back(body.GetUpdateNode());
    // Makes the next FixedUpdate rebuild the interpolation list, which is filled in the same depth
    // order.
    m_InterpolationListDirty = true;
}

void Physics2DManager::RemoveRigidbodyUpdates(Rigidbody2D& body)
{
    body.GetUpdateNode().RemoveFromList();
    // Leaves at once rather than at the next rebuild, since DynamicUpdate may walk the list before
    // then.
    body.GetMovementState().GetInterpolationNode().RemoveFromList();
    m_InterpolationListDirty = true;
}

void Physics2DManager::AddEffectorUpdates(Effector2D& effector)
{
    m_EffectorList.push_back(effector.GetUpdateNode());
}

void Physics2DManager::RemoveEffectorUpdates(Effector2D& effector)
{
    effector.GetUpdateNode().RemoveFromList();
}

void Physics2DManager::AddJointBreakLimitUpdates(Joint2D& joint)
{
    m_JointBreakLimitList.push_back(joint.GetBreakLimitNode());
}

void Physics2DManager::RemoveJointBreakLimitUpdates(Joint2D& joint)
{
    joint.GetBreakLimitNode().RemoveFromList();
}

int Physics2DManager::GetRigidbodyDepthList(const Rigidbody2D& body) const
{
    // A linear search through the lists, which gives -1 for a body that is not enrolled.
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        for (const ListNode<Rigidbody2D>* node = m_RigidbodyLists[depth].begin(); node != m_RigidbodyLists[depth].end();
             node = node->GetNext())
        {
            if (node->GetData() == &body)
                return depth;
        }
    }
    return -1;
}

void Physics2DManager::SetColliderCollisions(Collider2D* collider, int mode)
{
    g_Physics2DState->m_Listener.SetColliderCollisions(collider, mode);
}

void Physics2DManager::DestroyColliderCollisions(Collider2D* collider)
{
    g_Physics2DState->m_Listener.DestroyColliderCollisions(collider);
}

void Physics2DManager::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    g_Physics2DState->m_Listener.DestroyRigidbodyCollisions(body);
}

// ---- The fixed step ----

void Physics2DManager::FixedUpdate()
{
    if (g_Physics2DState == nullptr)
        return;
    const float dt = GetTimeManager().GetFixedDeltaTime();
    for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyMovementState2D& state = *node->GetData();
        if (!state.GetOwner()->GetSimulated())
            continue;
        // Has to come before the step: DynamicUpdate blends from the pose before it to the pose
        // after it.
        if (state.GetOwner()->GetInterpolation() != kRigidbodyInterpolationNone)
            state.SetInterpolationState();
        else
            state.ResetInterpolationState(false);
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without settings the step falls back to 8 velocity and 3 position iterations.
    Box2DCompat::Step(GetPhysicsWorld2D(), dt, settings != nullptr ? settings->GetVelocityIterations() : 8,
                      settings != nullptr ? settings->GetPositionIterations() : 3);

    SetTransformMessageEnabled(false);
    // WriteBackPoses refills the list only while the dirty flag is set, so the flag is cleared
    // after that call and not here.
    if (m_InterpolationListDirty)
        m_InterpolationList.clear();
    WriteBackPoses();
    m_InterpolationListDirty = false;
    SetTransformMessageEnabled(true);

    for (ListNode<Effector2D>* node = m_EffectorList.begin(); node != m_EffectorList.end(); node = node->GetNext())
    {
        if (node->GetData()->HasContacts())
            node->GetData()->ContactUpdateCallback(dt);
    }

    // Comes after the step because it judges the reaction forces that step produced.
    BreakJoints(dt);

    const bool wasDisabled = GetDisableImmediateDestruction();
    // Collision callbacks can run scripts; holding off immediate destruction keeps the objects
    // still to be reported alive. The earlier setting is restored afterwards.
    SetDisableImmediateDestruction(true);
    g_Physics2DState->m_Listener.ReportCollisions();
    SetDisableImmediateDestruction(wasDisabled);
}

void Physics2DManager::WriteBackPoses()
{
    for (List<Rigidbody2D>& list : m_RigidbodyLists)
    {
        for (ListNode<Rigidbody2D>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Rigidbody2D& body = *node->GetData();
            if (!body.GetSimulated())
                continue;
            RigidbodyMovementState2D& state = body.GetMovementState();
            // Done before the checks below, so the move state is also cleared for bodies that are
            // asleep or have no Box2D body.
            state.ResetLinearMoveState();
            state.ResetAngularMoveState();
            // Sleeping bodies are enrolled too, since they may wake without the list being marked
            // dirty.
            if (m_InterpolationListDirty && body.GetInterpolation() != kRigidbodyInterpolationNone)
                m_InterpolationList.push_back(state.GetInterpolationNode());
            b2Body* b2 = body.GetBody();
            // A sleeping body has not moved, so its transform and its last stepped pose still
            // hold.
            if (b2 == nullptr || body.IsSleeping())
                continue;
            b2Vec2 position = b2->GetPosition();
            float angle = b2->GetAngle();
            if (!std::isfinite(angle) || !std::isfinite(position.x) || !std::isfinite(position.y))
            {
                body.CorrectBodyState();
                // The values read above are the bad ones, so both are read again after the
                // correction.
                position = b2->GetPosition();
                angle = b2->GetAngle();
            }
            Transform& transform = body.GetGameObject().GetComponentTransform();
            Vector3f newPosition;
            Quaternionf rotation;
            transform.GetPositionAndRotation(newPosition, rotation); // one walk up the parents
            // Box2D knows x and y only; z stays as the transform has it.
            newPosition.x = position.x;
            newPosition.y = position.y;
            SetBodyTransformPose(body, transform, newPosition, WithBodyZAngle(rotation, angle));
            // DynamicUpdate overwrites m_Written with in-between poses, so the true result of the
            // step is kept apart in m_Stepped.
            state.m_Stepped = state.m_Written;
        }
    }
}

void Physics2DManager::BreakJoints(float dt)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    ListNode<Joint2D>* next = nullptr;
    for (ListNode<Joint2D>* node = m_JointBreakLimitList.begin(); node != m_JointBreakLimitList.end(); node = next)
    {
        // Read first: the joint may be destroyed below.
        next = node->GetNext();
        Joint2D& joint = *node->GetData();
        const float force = joint.GetBreakForce();
        const float torque = joint.GetBreakTorque();
        // Reset and CheckConsistency change the limits without touching the list, so an enrolled
        // joint can turn out unbreakable.
        if (force == kInfinity && torque == kInfinity)
            continue;
        bool breaks = false;
        // Breaks strictly above the limit: with a limit of 100 a reaction of (60, 80), whose
        // length is 100, holds, and (60, 90), about 108, breaks.
        if (force != kInfinity && Magnitude(joint.GetReactionForce(dt)) > force)
            breaks = true;
        // The torque is compared with its sign, as the joint reports it.
        else if (torque != kInfinity && joint.GetReactionTorque(dt) > torque)
            breaks = true;
        if (!breaks)
            continue;
        // Taken before the message is sent, because the handler may destroy the joint; the ID can
        // be looked up afterwards where the pointer could not be used.
        const int instanceID = joint.GetInstanceID();
        // The joint's own destroy needs immediate destruction on; afterwards a caller that
        // already held it off gets its setting back rather than having it cleared.
        const bool wasDisabled = GetDisableImmediateDestruction();
        // The following node has already been read, so a handler that destroyed that joint at once
        // would leave the loop with a dangling pointer.
        SetDisableImmediateDestruction(true);
        MessageData data;
        data.SetObject(&joint, Joint2D::kClassID);
        joint.SendMessageAny(kJointBreak2D, data);
        SetDisableImmediateDestruction(false);
        auto* survivor = dynamic_object_cast<Joint2D>(Object::IDToPointer(instanceID));
        // Skips a joint that the handler has already destroyed or that no longer has a game
        // object.
        if (survivor != nullptr && survivor->GetGameObjectPtr() != nullptr)
            DestroyObjectHighLevel(survivor, true);
        SetDisableImmediateDestruction(wasDisabled);
    }
}

// ---- The frame update ----

MonoObject* Physics2DManager::ConvertCollision2DToScripting(Collision2D* record)
{
    return ::ConvertCollision2DToScripting(record);
}

void Physics2DManager::DynamicUpdate()
{
    if (m_InterpolationList.empty())
        return;
    SetTransformMessageEnabled(false);
    Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    // Rigid bodies are not among the collider classes, so their bit is switched off here;
    // otherwise they would take the smoothed pose for a move by the user.
    handler.SetMessageCallbackBit(Rigidbody2D::kClassID, kTransformChanged.messageID, false);

    const TimeManager& time = GetTimeManager();
    // Both times are converted to float before subtracting: after hours of play the
    // difference loses precision, and the interpolation jitters as it always has.
    const float elapsed = static_cast<float>(time.GetCurTime()) - static_cast<float>(time.GetFixedTime());
    const float t = elapsed / time.GetFixedDeltaTime();
    // The share of the step that has passed: 0.015 s into a step of 0.02 gives 0.75. The clamp
    // stops interpolation from running past the stepped pose when a frame comes late.
    const float blend = t < 0.0f ? 0.0f : std::min(1.0f, t);

    for (ListNode<RigidbodyMovementState2D>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();
         node = node->GetNext())
    {
        RigidbodyMovementState2D& state = *node->GetData();
        Rigidbody2D& body = *state.GetOwner();
        const RigidbodyInterpolation2D mode = body.GetInterpolation();
        // Without a valid pose from before the step there is nothing to blend from, and a sleeping
        // body already rests at its final pose.
        if (!body.GetSimulated() || mode == kRigidbodyInterpolationNone || !state.m_InterpolationValid ||
            body.IsSleeping())
            continue;
        Transform& transform = body.GetGameObject().GetComponentTransform();
        // Read for its z, which both branches leave alone.
        Vector3f position = transform.GetPosition();
        Quaternionf rotation;
        if (mode == kRigidbodyInterpolate)
        {
            // With x going from 2 to 4 and a blend of 0.75 the body is shown at 3.5, so an
            // interpolated body trails the simulation by up to one step.
            position.x =
                state.m_BeforeStep.position.x + (state.m_Stepped.position.x - state.m_BeforeStep.position.x) * blend;
            position.y =
                state.m_BeforeStep.position.y + (state.m_Stepped.position.y - state.m_BeforeStep.position.y) * blend;
            rotation = Slerp(state.m_BeforeStep.rotation, state.m_Stepped.rotation, blend);
        }
        else
        {
            const Vector2f velocity = body.GetVelocity();
            // Extrapolation starts at the stepped pose and uses the unclamped time: at 3 units per
            // second and 0.015 s the body is shown 0.045 ahead. The next step may correct this
            // guess visibly.
            position.x = state.m_Stepped.position.x + velocity.x * elapsed;
            position.y = state.m_Stepped.position.y + velocity.y * elapsed;
            const float angularVelocity = body.GetAngularVelocity();
            // A speed: a body turning clockwise (negative velocity) is turned ahead as well.
            rotation = std::abs(angularVelocity) > 1e-6f
                           ? RotateAboutWorldZ(state.m_Stepped.rotation,
                                               angularVelocity * kPhysics2DDegreesToRadians * elapsed)
                           : state.m_Stepped.rotation;
        }
        // Updates m_Written but not m_Stepped, so each frame starts from the step's own poses and
        // errors do not add up.
        SetBodyTransformPose(body, transform, position, rotation);
    }

    handler.SetMessageCallbackBit(Rigidbody2D::kClassID, kTransformChanged.messageID, true);
    SetTransformMessageEnabled(true);
}

// ---- Layers and ignored pairs ----

void Physics2DManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (settings == nullptr)
        return;
    // The setting is stored even when there is no world; the rest only brings existing contacts up
    // to date.
    settings->IgnoreLayerCollision(layer1, layer2, ignore);
    if (g_Physics2DState == nullptr)
        return;
    for (b2Body* b2 = GetPhysicsWorld2D().GetBodyList(); b2 != nullptr; b2 = b2->GetNext())
    {
        // Box2D makes no contact between two static bodies, so a static one is reached through the
        // moving body it touches.
        if (b2->GetType() == b2_staticBody)
            continue;
        const auto* owner = static_cast<Rigidbody2D*>(Box2DCompat::GetUserData(*b2));
        if (owner == nullptr || owner->GetGameObjectPtr() == nullptr)
            continue;
        const int layer = static_cast<int>(owner->GetGameObject().GetLayer());
        if (layer != layer1 && layer != layer2)
            continue;
        // Contacts that already exist keep their old filter result until their fixtures are marked
        // for filtering again.
        for (b2Fixture* fixture = b2->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            Box2DCompat::Refilter(*fixture);
    }
}

bool Physics2DManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2);
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPair key = MakeColliderPair(a, b);
    if (ignore)
    {
        // The map serves as a set: the key's presence is what counts, and inserting a pair twice
        // changes nothing.
        m_IgnoredPairs.insert(std::make_pair(key, 1u));
    }
    else
    {
        auto found = m_IgnoredPairs.find(key);
        // The pair was not ignored, so no contact can change and the recalculation is skipped.
        if (found == m_IgnoredPairs.end())
            return;
        m_IgnoredPairs.erase(found);
    }
    // Makes both colliders apply the new rule to contacts they already have.
    key.first->RecalculateContacts();
    key.second->RecalculateContacts();
}

bool Physics2DManager::GetIgnoreCollision(Collider2D* a, Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    // MakeColliderPair sorts the two, so the answer does not depend on the argument order.
    return m_IgnoredPairs.find(MakeColliderPair(a, b)) != m_IgnoredPairs.end();
}

void Physics2DManager::DestroyColliderIgnoreCollisions(Collider2D* collider)
{
    // The keys hold raw pointers and hashing reads the instance ID through them, so a collider's
    // pairs must be removed while it is still alive. A pair can hold it on either side, hence the
    // walk through the whole map.
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
    {
        // Steps on before the erase, so the loop never advances from an entry that is gone.
        auto current = it++;
        if (current->first.first == collider || current->first.second == collider)
            m_IgnoredPairs.erase(current);
    }
}
