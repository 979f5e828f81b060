// The physics manager's fixed step (simulate while the main thread helps with the jobs, then
// write the poses back parents first), the per-frame interpolation between steps, and the
// cloth pass.
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <thread>

using namespace physx;

namespace PhysicsStepDetail
{
namespace
{
// Static storage lets each task outlive the call that starts its simulation, and the scene and
// cloth passes cannot see each other's completion.
CompletionTask s_SceneCompletionTask;
CompletionTask s_ClothCompletionTask;

// Receivers of the velocity-changed message set this supported-message bit.
constexpr int kSupportsVelocityChanged = 0x20;

void SetClassTransformMessage(ClassIDType classID, bool enabled)
{
    Orvane::GameObject::GetMessageHandler().SetMessageCallbackBit(classID, kTransformChanged.messageID, enabled);
}

Vector3f ToEngine(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToEngine(const PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
} // namespace
} // namespace PhysicsStepDetail
using namespace PhysicsStepDetail;

// Files a body under its transform's depth, so that FixedUpdate can walk the lists in order and
// write parents before children. Depths at or past the last index share the last list, where only
// insertion order counts.
void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    if (depth >= kBodyListCount - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kBodyListCount - 1;
    }
    m_SortedBodies[depth].push_back(node);
}

// Silences the collider classes during a write-back and records that state.
// Rigidbody::TransformChanged asks the manager for it, so the two change together, and a call with
// false needs a later one with true.
void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    for (ClassIDType classID : m_ColliderClasses)
        SetClassTransformMessage(classID, enabled);
    m_TransformMessageEnabled = enabled;
}

// Each entry is unlinked before it is looked at, so the loop ends even when an entry without a
// collider is skipped.
void PhysicsManager::ReportSetupErrors()
{
    while (!m_SetupErrors.empty())
    {
        ListNode<SetupError>* node = m_SetupErrors.begin();
        node->RemoveFromList();
        const SetupError& error = *node->GetData();
        if (error.collider == nullptr)
            continue;
        std::string where = GetSceneHierarchyPathDescriptive(error.collider);
        if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(error.collider))
            if (Mesh* mesh = meshCollider->GetSharedMesh())
                where = MeshLocationDetail(where, *mesh);
        const std::string text = where.empty() ? error.message : error.message + " " + where;
        DebugStringToFile(text.c_str(), 0, "", __LINE__, kLogModeError, error.collider->GetInstanceID());
    }
}

void PhysicsManager::FixedUpdate()
{
    ReportSetupErrors();
    PxScene* scene = GetDynamicsScene();
    if (GetDynamicsSDK() == nullptr || scene == nullptr)
        return;
    // The pose before the step is the starting point for interpolation in Update, so it is
    // recorded before simulate runs. Clearing disabled ends the pause that a direct move of the
    // transform put on the body.
    for (ListNode<RigidbodyInterpolationInfo>* n = m_InterpolatedBodies.begin(); n != m_InterpolatedBodies.end();
         n = n->GetNext())
    {
        RigidbodyInterpolationInfo& info = *n->GetData();
        info.disabled = 0;
        if (info.body->GetInterpolation() == kInterpolate)
        {
            info.position = info.body->GetPosition();
            info.rotation = info.body->GetRotation();
        }
    }

    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    UpdateVehicles(dt);
    // The task is prepared before simulate receives it. Dropping our own reference afterwards
    // leaves only the simulation's work holding it back; without that the loop below would not see
    // it done.
    s_SceneCompletionTask.Prepare(*scene->getTaskManager());
    scene->simulate(dt, &s_SceneCompletionTask, nullptr, 0, true);
    s_SceneCompletionTask.removeReference();
    // The main thread takes the simulation's jobs itself; with nothing queued it lets the
    // workers finish theirs.
    while (!s_SceneCompletionTask.IsDone())
        if (!ExecuteOneJobQueueJob())
            std::this_thread::yield();
    scene->fetchResults(true);
    m_PhysicsTime += dt;

    // With the flag down, an awake non-kinematic body ignores the change to its own transform, so
    // the pose is not sent back to the actor it came from. A sleeping body under a moving parent
    // still follows.
    SetTransformMessageEnabled(false);
    for (List<Rigidbody>& list : m_SortedBodies)
    {
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Rigidbody& body = *node->GetData();
            PxRigidDynamic* actor = body.GetActor();
            // A sleeping actor has not moved, and a body driven from its transform already has its
            // pose there, so neither is written.
            if (actor == nullptr || actor->isSleeping() || body.GetKinematicFromTransform())
                continue;
            // Frozen axes are put back against the transform before it takes the new pose.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            const PxTransform pose = actor->getGlobalPose();
            Orvane::GameObject& go = body.GetGameObject();
            go.GetComponentTransform().SetPositionAndRotationSafe(ToEngine(pose.p), ToEngine(pose.q));
            if ((go.GetSupportedMessages() & kSupportsVelocityChanged) == 0)
                continue;
            // The message carries the address of this local, so a receiver may copy the velocity
            // during the send but must not keep the pointer.
            Vector3f velocity = ToEngine(actor->getLinearVelocity());
            MessageData data;
            data.type = kDidVelocityChange.parameterClassId;
            data.data = reinterpret_cast<intptr_t>(&velocity);
            go.SendMessageAny(kDidVelocityChange, data);
        }
    }
    SetTransformMessageEnabled(true);
    // Scripts hear of the step once every pose is in place.
    ProcessRecordedReports();
    ExecuteDeferredTriggerErase();
}

void PhysicsManager::Update()
{
    if (!m_RigidbodyClassPresent)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // The rigidbody class is muted here as well. The flag alone holds back only awake
    // non-kinematic bodies, so a kinematic one would otherwise take its drawn, in-between pose as
    // a real move.
    SetTransformMessageEnabled(false);
    SetClassTransformMessage(Rigidbody::kClassID, false);
    // Time since the last fixed step, used for extrapolation. With a fixed time of 1.00 and a
    // current time of 1.015, t is 0.015, and a body moving at 2 units per second is placed 0.03
    // units ahead.
    const float t = static_cast<float>(time->GetCurTime() - time->GetFixedTime());
    const float f = InterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
    // Bodies go in batches: their poses are gathered, every interpolated pose of the batch is
    // made in one vector pass, then the transforms are set in list order (a parent's pose moves
    // its children, so the order of the writes is kept). A batch lives on the stack.
    constexpr size_t kBatch = 64;
    RigidbodyInterpolationInfo* batch[kBatch];
    InterpolationPose previous[kBatch];
    InterpolationPose current[kBatch];
    InterpolationPose interpolated[kBatch];
    size_t size = 0;
    // Works by reference on the batch as filled so far, then empties it. Extrapolated poses are
    // computed here from the live body.
    const auto write = [&]
    {
        InterpolatePoses(previous, current, f, interpolated, size);
        for (size_t i = 0; i < size; ++i)
        {
            RigidbodyInterpolationInfo& info = *batch[i];
            Rigidbody& body = *info.body;
            // As each body was when its turn came: an earlier write's receivers may have moved it.
            if (info.disabled != 0 || body.IsSleeping())
                continue;
            Transform& transform = body.GetGameObject().GetComponentTransform();
            if (body.GetInterpolation() == kExtrapolate)
                transform.SetPositionAndRotationSafe(
                    body.GetPosition() + body.GetVelocity() * t,
                    ExtrapolatedRotation(body.GetAngularVelocity(), t, body.GetRotation()));
            else if (body.GetInterpolation() == kInterpolate)
                transform.SetPositionAndRotationSafe(interpolated[i].position, interpolated[i].rotation);
        }
        size = 0;
    };
    for (ListNode<RigidbodyInterpolationInfo>* n = m_InterpolatedBodies.begin(); n != m_InterpolatedBodies.end();
         n = n->GetNext())
    {
        RigidbodyInterpolationInfo& info = *n->GetData();
        Rigidbody& body = *info.body;
        if (info.disabled != 0 || body.IsSleeping())
            continue;
        // An extrapolating body takes a slot too, with a zero position and identity rotation as
        // filler, which keeps its turn in the write order. Its result from the vector pass is not
        // used.
        if (body.GetInterpolation() == kInterpolate)
        {
            previous[size] = {info.position, info.rotation};
            current[size] = {body.GetPosition(), body.GetRotation()};
        }
        else if (body.GetInterpolation() == kExtrapolate)
            previous[size] = current[size] = {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity};
        else
            continue;
        batch[size++] = &info;
        if (size == kBatch)
            write();
    }
    // Writes the last, partly filled batch. With 130 eligible bodies the loop writes two batches
    // of 64 and this call the remaining 2; a size of 0 writes nothing.
    write();
    SetTransformMessageEnabled(true);
    SetClassTransformMessage(Rigidbody::kClassID, true);
}

// Replaces the drawn poses by the simulated ones. An ordinary change would notify
// TransformChanged, which could set the actor's pose again and switch off its interpolation, hence
// the variant without notification.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (ListNode<RigidbodyInterpolationInfo>* n = m_InterpolatedBodies.begin(); n != m_InterpolatedBodies.end();
         n = n->GetNext())
    {
        Rigidbody& body = *n->GetData()->body;
        if (body.IsSleeping())
            continue;
        body.GetGameObject().GetComponentTransform().SetPositionAndRotationSafeWithoutNotification(body.GetPosition(),
                                                                                                   body.GetRotation());
    }
}

// Notes the skinned renderers by instance ID, even when no clothing scene exists, for
// FinishUpdatingCloths to upload later. A clothing scene without cloth actors is cleaned up
// instead of simulated.
void PhysicsManager::UpdateCloths()
{
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &skinned);
    m_SkinnedCloths.clear();
    for (SkinnedMeshRenderer* renderer : skinned)
        m_SkinnedCloths.push_back(renderer->GetInstanceID());
    PxScene* scene = GetClothingSceneIfExists();
    if (scene == nullptr)
        return;
    if (scene->getNbActors(PxActorTypeSelectionFlag::eCLOTH) != 0)
        SimulateClothingScene(*scene);
    else
        CleanupClothingScene();
}

void PhysicsManager::SimulateClothingScene(PxScene& scene)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // PhysX accepts only a positive time step, so a frame with a dt of 0 starts no simulation, nor
    // does a world that is not playing.
    if (IsWorldPlaying() && dt > 0.0f)
    {
        s_ClothCompletionTask.Prepare(*scene.getTaskManager());
        scene.simulate(dt, &s_ClothCompletionTask, nullptr, 0, true);
        s_ClothCompletionTask.removeReference();
        while (!s_ClothCompletionTask.IsDone())
            if (!ExecuteOneJobQueueJob())
                std::this_thread::yield();
    }
    scene.fetchResults(true);
    std::vector<PxActor*> cloths(scene.getNbActors(PxActorTypeSelectionFlag::eCLOTH));
    scene.getActors(PxActorTypeSelectionFlag::eCLOTH, cloths.data(), PxU32(cloths.size()));
    for (PxActor* actor : cloths)
        if (auto* cloth = static_cast<Orvane::Cloth*>(actor->userData))
            cloth->ReadBackSkinnedBuffers();
}

// A renderer destroyed since UpdateCloths no longer resolves from its ID and is dropped, which a
// stored pointer could not show.
void PhysicsManager::FinishUpdatingCloths()
{
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int id : m_SkinnedCloths)
        if (auto* renderer = dynamic_object_cast<SkinnedMeshRenderer>(InstanceIDToObject(id)))
            renderers.push_back(renderer);
    m_SkinnedCloths.clear();
    SkinnedMeshRenderer::UploadCloths(renderers);
}
