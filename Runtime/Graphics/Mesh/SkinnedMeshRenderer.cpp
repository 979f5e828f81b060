// The skinned mesh renderer as a component: its stored form, mesh and bones, the active list,
// poses, bounds and blend-shape weights. Skinning and drawing are in
// SkinnedMeshRendererSkinning.cpp.
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// Visible, enabled renderers on active game objects: each frame's skinning work.
List<SkinnedMeshRenderer> gActiveSkinnedMeshes;

// Pose scratch: on the stack up to this many bones.
constexpr int kPoseStackBones = 31;

// 0 passes as a valid setting because it stands for the quality level's own value;
// GetBonesPerVertex turns it into 1, 2 or 4 before it reaches a caller.
bool ValidBonesPerVertex(int quality)
{
    return quality == 0 || quality == 1 || quality == 2 || quality == 4;
}

void SkinnedMeshDidDeleteMesh(void* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->DidDeleteMesh();
}

void SkinnedMeshDidModifyMesh(void* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->DidModifyMesh();
}

// The animator's class: its skeleton stands in for m_Bones.
constexpr ClassIDType kAnimatorClassID = 95;
constexpr int kAnimatorModifiedEvent = 3;

// The indices in m_SkeletonIndices were looked up in the animator as it was, so a modified
// animator makes them stale. Dropping the binding is enough: ScheduleSkinMatricesTask binds again
// when it finds no indices. Other event codes leave the binding alone.
void SkinnedMeshAnimatorModified(void* userData, void*, int eventCode)
{
    if (eventCode == kAnimatorModifiedEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}
} // namespace

// SkinnedMeshRenderer.h does not declare this accessor, so any other file that walks the list has
// to repeat this declaration.
List<SkinnedMeshRenderer>& GetActiveSkinnedMeshes();
List<SkinnedMeshRenderer>& GetActiveSkinnedMeshes()
{
    return gActiveSkinnedMeshes;
}

ORVANE_IMPLEMENT_OBJECT(SkinnedMeshRenderer, false)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_MeshNode(this), m_ActiveNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Must come while the members are still alive: it waits for a job that reads m_SkeletonIndices
    // and takes back the animator event that was registered with this object as its user data.
    ClearCachedAnimatorBinding();
    m_ActiveNode.RemoveFromList();
    m_MeshNode.RemoveFromList();
}

// ---- Life cycle ----

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Runs before anything below reads the quality or the box, so the cached mesh and the bounds
    // start from usable values.
    ValidateStoredSettings();
    // Made once and kept over repeated loads. Without a device there is nothing to make it with,
    // and the pointer stays null until a later load finds one.
    if (m_GPUSkinPoseBuffer == nullptr && GetUncheckedGfxDevice() != nullptr)
        m_GPUSkinPoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
    // The renderer joins the list only if it has already been seen: m_SkinVisible starts false, so
    // a freshly loaded renderer waits for RendererBecameVisible.
    UpdateVisibleSkinnedMeshQueue(GetGameObjectPtr() != nullptr && GetGameObject().IsActive());
    TransformChanged(43);
}

// Gives up the frame's skinning work and the animator event together. The binding needs no
// restoring on activation, since it is made on demand.
void SkinnedMeshRenderer::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_ActiveNode.RemoveFromList();
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::DestroyDeviceResources()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    EndCurrentSkinningInstance();
    if (m_GPUSkinPoseBuffer != nullptr)
        device->DeleteGPUSkinPoseBuffer(m_GPUSkinPoseBuffer);
    if (m_SkinnedVertexBuffer != nullptr)
        device->DeleteBuffer(m_SkinnedVertexBuffer);
    // Nulling both pointers makes a second call harmless and lets AwakeFromLoad create the pose
    // buffer again.
    m_GPUSkinPoseBuffer = nullptr;
    m_SkinnedVertexBuffer = nullptr;
}

// The destructor does not delete the device buffers, so they have to go here. Leaving the active
// list first keeps the frame's skinning from picking up a renderer whose buffers are gone.
void SkinnedMeshRenderer::MainThreadCleanup()
{
    m_MeshNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
    DestroyDeviceResources();
    Super::MainThreadCleanup();
}

// Stored data is outside input: a bones-per-vertex value the kernels do not have, or a box
// that is not finite or has a negative extent, must not reach skinning or culling.
void SkinnedMeshRenderer::ValidateStoredSettings()
{
    if (!ValidBonesPerVertex(m_Quality))
    {
        WarningString(
            Format("Skinned mesh quality %d is not 0, 1, 2 or 4; the quality level's value is used.", m_Quality)
                .c_str());
        m_Quality = 0;
    }
    const Vector3f& c = m_AABB.GetCenter();
    const Vector3f& e = m_AABB.GetExtent();
    // A zero extent is accepted; only a negative or non-finite one is not. An extent of (1, -0.5,
    // 1), for example, gives an empty box at the origin with m_DirtyAABB set, so
    // UpdateTransformInfo works out a new box the next time it runs.
    if (!IsFinite(c) || !IsFinite(e) || e.x < 0.0f || e.y < 0.0f || e.z < 0.0f)
    {
        m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        m_DirtyAABB = true;
    }
}

// The self-queuing applies only to renderers whose bounds depend on moving bones: those updated
// offscreen or with a root bone assigned. Others are updated when something else marks them
// changed.
void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Bounds follow the animated bones: queue again for the next frame.
        UpdateManagerState(true);
        TransformChanged(11);
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Super::UpdateRenderer();
}

// The one place that adds to the active list. It can be called at any time and any number of
// times: a renderer already listed is not added twice and keeps its position, and one that fails
// any of the three conditions is taken out.
void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    const bool wanted = m_SkinVisible && GetEnabled() && active;
    if (wanted && !m_ActiveNode.IsInList())
        gActiveSkinnedMeshes.push_back(m_ActiveNode);
    else if (!wanted)
        m_ActiveNode.RemoveFromList();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Set before the queue update below, which reads it; the other way round the renderer would
    // stay out of the list although it is visible.
    m_SkinVisible = true;
    // Bounds that follow bones may be out of date after a spell offscreen, so they are marked for
    // recomputing.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateVisibleSkinnedMeshQueue(GetGameObjectPtr() != nullptr && GetGameObject().IsActive());
    m_NeedsSkinning = true;
}

// Passing false removes the renderer from the list whatever its enabled state, so an offscreen
// renderer costs no skinning.
void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    m_SkinVisible = false;
    UpdateVisibleSkinnedMeshQueue(false);
}

size_t SkinnedMeshRenderer::GetActiveSkinnedMeshCount()
{
    return gActiveSkinnedMeshes.size_slow();
}

// ---- Mesh and bones ----

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    // Poses, bounds and bindings work from the raw m_CachedMesh, not from m_Mesh, so they would go
    // on using the old mesh without this call.
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

// Brings everything derived from m_Mesh in line with it. The bounds, the report flags and the user
// registration are touched only when the mesh is a different one; the channel count and the
// animator binding are refreshed on every call, since the same mesh may have new contents.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    const bool changed = mesh != m_CachedMesh;
    if (changed)
    {
        m_CachedMesh = mesh;
        m_ReportedBadInfluences = false;
        m_ReportedBindposeMismatch = false;
        BoundsChanged();
        SetTransformDirty();
        // The renderer has a single node for this, so it must leave the old mesh's user list
        // before it joins the new one. The registration is what brings DidDeleteMesh and
        // DidModifyMesh here.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    m_BlendShapeChannelCount = mesh != nullptr ? static_cast<uint32_t>(mesh->GetBlendShapeData().channels.size()) : 0;
    ClearCachedAnimatorBinding();
    // After the new mesh's channel count: the cloth's skin must not read the old mesh's shapes.
    if (changed && m_Cloth != nullptr)
        UpdateClothData();
}

// A changed mesh may have been mended or broken in a new way, so each fault may be reported once
// more.
void SkinnedMeshRenderer::DidModifyMesh()
{
    m_ReportedBadInfluences = false;
    m_ReportedBindposeMismatch = false;
}

// m_CachedMesh is a plain pointer and would dangle after the mesh is gone. The stored weights are
// kept, but with a channel count of 0 GetBlendShapeWeight answers 0 for each of them.
void SkinnedMeshRenderer::DidDeleteMesh()
{
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
    m_MeshNode.RemoveFromList();
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    // Own bones take precedence over the animator, because CalculateAnimatedPoses asks for its
    // skeleton only when m_Bones is empty; the binding then has no further use.
    if (!m_Bones.empty())
        ClearCachedAnimatorBinding();
}

// The result can be used as a kernel choice without another check. A stored 2 gives 2; a 3 counts
// as 0 and takes the quality level's value, say 4; if that value is itself 0 or 3, or there are no
// quality settings, the result is 1.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A value set outside 0, 1, 2, 4 counts as 0, as a stored one does.
    int bones = ValidBonesPerVertex(m_Quality) ? m_Quality : 0;
    if (bones == 0)
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        bones = quality != nullptr ? quality->GetCurrent().blendWeights : 1;
    }
    return ValidBonesPerVertex(bones) && bones != 0 ? bones : 1;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    UpdateManagerState(GetGameObjectPtr() != nullptr && GetGameObject().IsActive());
    // The switch decides whether the bounds come from the current poses or from the stored box, so
    // the present ones no longer hold.
    BoundsChanged();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Cleared before the validation, which sets it again when the given box is unusable. In the
    // reverse order a rejected box would be kept as a valid empty one.
    m_DirtyAABB = false;
    ValidateStoredSettings();
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    return GetActualRootBoneFromAnyThread();
}

Transform* SkinnedMeshRenderer::GetActualRootBoneFromAnyThread() const
{
    // Looked up without loading, so that a worker may ask.
    if (Transform* root = dynamic_object_cast<Transform>(Object::IDToPointer(m_RootBone.GetInstanceID())))
        return root;
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
}

// ---- Animator binding ----

void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    // Starting from no binding means that each early return below leaves the renderer plainly
    // unbound, never half bound to the previous animator.
    ClearCachedAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // One name hash per bind pose is needed, because the skeleton index found for hash i is used
    // together with bind pose i.
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetBindposes().size())
    {
        // The binding is tried again at every preparation: the fault is reported once until the
        // mesh changes (or is mended and broken again).
        if (!m_ReportedBindposeMismatch)
        {
            m_ReportedBindposeMismatch = true;
            ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        }
        return;
    }
    m_ReportedBindposeMismatch = false;
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Orvane::Component* animator = FindAncestorComponentExactTypeImpl(GetGameObject(), kAnimatorClassID);
    if (animator == nullptr)
        return;
    CompleteFenceInternal(m_SkinMatricesFence);
    // Index 0 serves when the animator sits on this very game object. Otherwise the renderer's
    // root has to be found in the skeleton by its path hash.
    uint16_t root = 0;
    if (&animator->GetGameObject() != &GetGameObject())
    {
        uint32_t hash = mesh->GetRootBoneNameHash();
        // A hash of 0 counts as none stored in the mesh; the path from the animator down to this
        // object is hashed in its place. If that too comes to 0, no binding is made.
        if (hash == 0)
        {
            const std::string path = CalculateTransformPath(GetGameObject().GetComponentTransform(),
                                                            &animator->GetGameObject().GetComponentTransform());
            hash = ComputeCRC32(path.data(), path.size());
        }
        if (hash == 0 || !animation->PathHashesToIndices(*animator, &hash, 1, &root))
            return;
    }
    m_SkeletonIndices.resize(hashes.size());
    if (!animation->PathHashesToIndices(*animator, hashes.data(), static_cast<int>(hashes.size()),
                                        m_SkeletonIndices.data()))
    {
        // A failed lookup may leave partly filled indices. An empty vector is the sign for unbound
        // that ScheduleSkinMatricesTask tests.
        m_SkeletonIndices.clear();
        return;
    }
    m_RootSkeletonIndex = root;
    // The ID and the event are set last, once all lookups have succeeded, so a registered event
    // always has an ID by which ClearCachedAnimatorBinding can find the animator and remove it.
    m_CachedAnimatorID = animator->GetInstanceID();
    animator->AddEvent(&SkinnedMeshAnimatorModified, this);
}

// Can be called when nothing is bound. It may block, since it waits for the last skinning-matrix
// job before it lets go of the indices.
void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_CachedAnimatorID != 0)
    {
        // Looked up by ID: the animator may already be gone.
        if (Object* animator = Object::IDToPointer(m_CachedAnimatorID))
            animator->RemoveEvent(&SkinnedMeshAnimatorModified, this);
        m_CachedAnimatorID = 0;
    }
    // A running skinning-matrix job reads the indices.
    CompleteFenceInternal(m_SkinMatricesFence);
    m_SkeletonIndices.clear();
}

namespace
{
// One skinning-matrix job: the request and what keeps its inputs alive until it has run.
struct SkinMatricesTask
{
    IAnimation* animation;
    // Holds borrowed pointers: the indices belong to the renderer and the output to the caller.
    // Both must stay in place until the job has run, which is why the renderer waits on
    // m_SkinMatricesFence before it changes the indices.
    SkinMatricesRequest request;
    // A counted reference that the job releases; null when only poses are asked for, as those need
    // no bind poses.
    SharedMeshData* sharedMesh;
};

// The task frees itself, so it must run exactly once and the scheduling code must not touch it
// afterwards.
void SkinMatricesJob(void* data)
{
    SkinMatricesTask* task = static_cast<SkinMatricesTask*>(data);
    task->animation->CalculateSkinMatrices(task->request);
    if (task->sharedMesh != nullptr)
        task->sharedMesh->Release();
    delete task;
}
} // namespace

bool SkinnedMeshRenderer::ScheduleSkinMatricesTask(Matrix4x4f* out, int count, bool posesOnly,
                                                   JobBatchDispatcher* dispatcher)
{
    if (m_SkeletonIndices.empty())
        CreateCachedAnimatorBinding();
    IAnimation* animation = GetIAnimation();
    Object* animator = m_CachedAnimatorID != 0 ? Object::IDToPointer(m_CachedAnimatorID) : nullptr;
    Mesh* mesh = m_CachedMesh;
    // Fewer matrices than bound bones may be asked for, but not more: with 30 indices a count of
    // 20 is served and one of 40 is refused, since the job would read past the end of the indices.
    if (m_SkeletonIndices.empty() || animation == nullptr || animator == nullptr || mesh == nullptr || count <= 0 ||
        static_cast<size_t>(count) > m_SkeletonIndices.size())
        return false;
    // Allocated only after the checks, so no failing path has a task or a mesh reference to give
    // back.
    SkinMatricesTask* task = new SkinMatricesTask{animation, SkinMatricesRequest(), nullptr};
    task->request.animator = animator;
    task->request.skeletonIndices = m_SkeletonIndices.data();
    task->request.rootIndex = m_RootSkeletonIndex;
    task->request.count = count;
    task->request.posesOnly = posesOnly;
    task->request.out = out;
    if (!posesOnly)
    {
        // The bind poses are read on the worker: hold the data they live in.
        task->sharedMesh = mesh->AcquireSharedMeshData();
        task->request.bindPoses = task->sharedMesh->GetSkinning().bindPoses.data();
    }
    // The caller uses the poses as soon as this returns, so the job function is called directly.
    // The skin-matrices fence is not touched on this path.
    if (posesOnly)
    {
        SkinMatricesJob(task);
        return true;
    }
    JobFence* poseFence = animation->GetReadWriteGlobalSpaceSkeletonPoseFence(*animator);
    // Copied by value, because the animator's fence is overwritten below with this job's own; the
    // job has to depend on the earlier pose work, not on itself.
    const JobFence dependsOn = poseFence != nullptr ? *poseFence : JobFence();
    if (dispatcher != nullptr)
        dispatcher->ScheduleJobDependsInternal(m_SkinMatricesFence, &SkinMatricesJob, task, dependsOn);
    else
        ScheduleJobDependsInternal(m_SkinMatricesFence, &SkinMatricesJob, task, dependsOn);
    // Later writers of the pose wait for this job.
    if (poseFence != nullptr)
        *poseFence = m_SkinMatricesFence;
    return true;
}

// ---- Poses and bounds ----

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* out, int count)
{
    if (m_Bones.empty())
    {
        // The animator's global poses, computed at once on this thread.
        if (m_CachedMesh == nullptr || m_CachedMesh->GetBindposes().empty())
            return false;
        return ScheduleSkinMatricesTask(out, count, true, nullptr);
    }
    // An explicit bone list must cover the whole count. With 10 bones assigned and 12 bind poses
    // the call fails and writes nothing to the output.
    if (count <= 0 || count > static_cast<int>(m_Bones.size()))
        return false;
    // Tells a skeleton with some bones missing from one with none left. The first still gives
    // poses, with identity in the gaps; the second returns false, although the output has then
    // been filled with identities.
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[static_cast<size_t>(i)];
        if (bone == nullptr)
        {
            out[i] = Matrix4x4f::identity;
            continue;
        }
        out[i] = bone->GetLocalToWorldMatrix();
        any = true;
    }
    return any;
}

// Works in place. The root matrix is multiplied from the left, so it acts after the bone's own
// pose: given a world-to-root matrix, the world poses become poses relative to the root.
bool SkinnedMeshRenderer::CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    if (!CalculateAnimatedPoses(out, count))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = root * out[i];
    return true;
}

// The box comes out in whatever space the poses map to: world space for those of
// CalculateAnimatedPoses, the root's for those of CalculateAnimatedPosesWithRoot. A bone box from
// -1 to 1 on x, moved by 5, covers 4 to 6; joined with an unmoved one of the same size it gives -1
// to 6.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    // An index at or beyond the count would have no pose here, so such a mesh gets no bone-based
    // bounds at all.
    if (mesh == nullptr || !mesh->VerifyBoneIndices(count))
        return false;
    const std::vector<MinMaxAABB>& bones = mesh->GetCachedBonesBounds();
    if (static_cast<int>(bones.size()) < count)
        return false;
    out.Init();
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = bones[static_cast<size_t>(i)];
        if (!box.IsValid())
            continue; // no vertex is weighted to this bone
        AABB moved;
        TransformAABB(AABB(box), poses[i], moved);
        out.Encapsulate(MinMaxAABB(moved));
    }
    // No bone moves any vertex: the box is empty and says nothing; the mesh's bounds stand in.
    if (!out.IsValid())
        out = MinMaxAABB(mesh->GetLocalAABB());
    return true;
}

namespace
{
// Pose scratch: the stack for small skeletons, the heap beyond.
struct PoseScratch
{
    // 31 bones still fit the stack array and 32 go to the heap. Because data may point into the
    // object itself, a scratch must be used where it was built and not be copied.
    explicit PoseScratch(int count)
    {
        if (count > kPoseStackBones)
            heap.resize(static_cast<size_t>(count));
        data = count > kPoseStackBones ? heap.data() : stack;
    }
    Matrix4x4f stack[kPoseStackBones];
    std::vector<Matrix4x4f> heap;
    Matrix4x4f* data;
};
} // namespace

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    // The count comes from the bind poses, not from m_Bones, so that one pose exists for each bone
    // the mesh can refer to. A mesh without bind poses has no bone-based box.
    const int count = static_cast<int>(mesh->GetBindposes().size());
    if (count == 0)
        return false;
    Transform* root = GetActualRootBoneFromAnyThread();
    if (root == nullptr)
        return false;
    PoseScratch poses(count);
    const Matrix4x4f rootW2L = root->GetWorldToLocalMatrixNoScale();
    if (!CalculateAnimatedPosesWithRoot(rootW2L, poses.data, count))
        return false;
    return CalculateBoneBasedBounds(poses.data, count, out);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* rootBone = GetActualRootBoneFromAnyThread();
    if (rootBone == nullptr)
        return;
    Transform& root = *rootBone;
    Vector3f position;
    Quaternionf rotation;
    const TransformType rootType = root.GetPositionAndRotationWithTransformType(position, rotation);
    Mesh* mesh = m_CachedMesh;
    const bool hasWeights = mesh != nullptr && !mesh->GetBoneWeights().empty();
    bool boneSpace;
    // A mesh without bone weights, on a scaled root and with no cloth, is placed by the root's
    // full matrix, so the scale has to be part of it and the transform type is worked out from
    // that matrix.
    if (mesh != nullptr && !hasWeights && rootType != kNoScaleTransform && m_Cloth == nullptr)
    {
        m_TransformInfo.worldMatrix = root.GetLocalToWorldMatrix();
        m_TransformInfo.transformType =
            static_cast<uint32_t>(ComputeTransformType(m_TransformInfo.worldMatrix, 0.00001f));
        boneSpace = false;
    }
    else
    {
        // In the other cases the matrix holds only position and rotation. Of the root's type just
        // the odd-negative-scale bit is kept.
        m_TransformInfo.worldMatrix.SetTR(position, rotation);
        m_TransformInfo.transformType = static_cast<uint32_t>(rootType) & kOddNegativeScaleTransform;
        boneSpace = mesh == nullptr || hasWeights;
    }
    // A weighted sum of several bone matrices is in general not a rigid transform, even when each
    // of them is, so only the one-bone case goes without this mark.
    if (GetBonesPerVertex() != 1)
        m_TransformInfo.transformType |= kNonUniformScaleTransform;

    // Here the bounds are taken from the current world-space poses and then brought back by the
    // root's position and rotation. m_AABB and its dirty flag stay as they are; if the poses or
    // the bone boxes are not to be had, the stored box below is used.
    if (m_UpdateWhenOffscreen && boneSpace && mesh != nullptr)
    {
        const int count = static_cast<int>(mesh->GetBindposes().size());
        if (count > 0)
        {
            PoseScratch poses(count);
            MinMaxAABB box;
            if (CalculateAnimatedPoses(poses.data, count) && CalculateBoneBasedBounds(poses.data, count, box))
            {
                m_TransformInfo.worldAABB = AABB(box);
                InverseTransformAABB(m_TransformInfo.worldAABB, position, rotation, m_TransformInfo.localAABB);
                m_TransformDirty = m_BoundsDirty = false;
                return;
            }
        }
    }
    // A box computed here is kept until something marks it dirty again. When none can be computed,
    // the empty box is used for now and the flag stays set, so the next update tries again.
    if (m_DirtyAABB)
    {
        MinMaxAABB box;
        if (!boneSpace && mesh != nullptr)
        {
            m_AABB = mesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (boneSpace && CalculateRootLocalSpaceBounds(box))
        {
            m_AABB = AABB(box);
            m_DirtyAABB = false;
        }
        else
        {
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
    }
    if (rootType != kNoScaleTransform)
    {
        const Matrix4x4f full = root.GetLocalToWorldMatrix();
        TransformAABB(m_AABB, full, m_TransformInfo.worldAABB);
        // Taking out position and rotation from the full matrix leaves the scale in the local box:
        // under a root scaled by 2, an extent of 1 about the origin becomes 2.
        Matrix4x4f inverseTR;
        inverseTR.SetTRInverse(position, rotation);
        TransformAABB(m_AABB, inverseTR * full, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
    m_TransformDirty = m_BoundsDirty = false;
}

// The update has to come first even when the stored box is returned, as it is what replaces a
// dirty m_AABB.
void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& out)
{
    if (IsTransformInfoDirty())
        UpdateTransformInfo();
    out = m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// ---- Blend-shape weights ----

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The two sizes can differ: weights are stored apart from the mesh and may be fewer or more
    // than its channels. With 2 weights stored and 5 channels, index 3 gives 0; weights beyond the
    // channel count are not reported.
    const size_t limit = std::min(m_BlendShapeWeights.size(), static_cast<size_t>(m_BlendShapeChannelCount));
    if (index < 0 || static_cast<size_t>(index) >= limit)
        return 0.0f;
    return m_BlendShapeWeights[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index < 0 || static_cast<uint32_t>(index) >= m_BlendShapeChannelCount)
    {
        ErrorStringObject(
            Format("Array index (%d) is out of bounds (size=%d)", index, static_cast<int>(m_BlendShapeChannelCount))
                .c_str(),
            GetInstanceID());
        return;
    }
    // A weight from a script or a curve that is not a number would spread through every
    // blended vertex.
    if (!std::isfinite(weight))
    {
        WarningString(Format("Blend shape weight %d is not a finite number; 0 is used.", index).c_str());
        weight = 0.0f;
    }
    // Grows straight to the full channel count, with zeros for the channels not yet set, so 2
    // weights on a mesh of 5 channels become 5. As the index is below the channel count, this
    // never shortens the vector.
    if (static_cast<size_t>(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[static_cast<size_t>(index)] = weight;
}

// ---- Class ----

void SkinnedMeshRenderer::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &SkinnedMeshDidDeleteMesh, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &SkinnedMeshDidModifyMesh, 0);
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    InitializeBlendShapeAnimationBindingInterface();
    // Each frame after the renderers' update, the visible ones skin.
    gPlayerLoopCoreSteps.updateAllSkinnedMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshesNormal;
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendShapeAnimationBindingInterface();
    // The step is cleared only while it is still this class's function, so one installed by
    // someone else since then is left in place.
    if (gPlayerLoopCoreSteps.updateAllSkinnedMeshes == &SkinnedMeshRenderer::UpdateAllSkinnedMeshesNormal)
        gPlayerLoopCoreSteps.updateAllSkinnedMeshes = nullptr;
    gActiveSkinnedMeshes.clear();
}

// ---- Stored form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// The order of the fields, their names and the alignment steps make up the stored layout, and
// reading and writing share them, so a change here changes what existing data means.
template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
    // Comes after all fields have been read: the check may set m_DirtyAABB, which reading the flag
    // afterwards would overwrite.
    if constexpr (TransferFunction::IsReading())
        ValidateStoredSettings();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

void RegisterClass_SkinnedMeshRenderer()
{
    RegisterInitializeClassCallback(SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass,
                                    &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass);
}
