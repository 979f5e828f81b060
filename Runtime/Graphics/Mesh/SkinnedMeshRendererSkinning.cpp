// The skinned mesh renderer's per-frame work: preparing job blocks, deforming into its own
// vertex buffer on CPU geometry jobs or on the GPU, drawing with that buffer in place of the
// mesh's first stream, and baking a deformed copy into another mesh.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Skinning.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4NEON.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// Deforms skinned renderers into vertex memory of their own, then draws from it. A preparation
// step gathers matrices, blend shape weights and source pointers into one SkinMeshInfo block.
// SkinMesh either dispatches that block to the GPU and frees it, or queues it as a geometry job
// that frees it when done. Cloth renderers take a separate pass that waits for its jobs and hands
// a CPU copy to physics; UploadCloths moves that copy into the vertex buffer. m_SkinningFenceID
// ties a queued job to the drawing code, which gives the fence back before using the buffer.
// Baking deforms synchronously into another mesh.
List<SkinnedMeshRenderer>& GetActiveSkinnedMeshes();

namespace
{
// Weights are tested with a strict greater-than, so a weight of exactly 0.0001 counts as inactive.
constexpr float kActiveBlendShapeWeight = 0.0001f;
// Instruction arrays of a frame live on the stack up to this many renderers.
constexpr int kStackInstructions = 38;

// Blend shapes up to the last one whose weight counts; 0 when none does.
int ActiveBlendShapeCount(const std::vector<float>& weights, uint32_t channelCount)
{
    // The renderer's weights and the mesh's channels can differ in number, so the scan stays
    // inside both: 3 weights against 5 channels examines 3.
    const int limit = static_cast<int>(std::min(weights.size(), static_cast<size_t>(channelCount)));
    // Scanning from the end finds the last active shape at once. Weights {0, 40, 0, 25, 0} give 4:
    // the inactive shapes in front of it stay counted, so a weight's index still equals its
    // channel's index when the weights are copied into a block.
    for (int i = limit - 1; i >= 0; --i)
        if (weights[static_cast<size_t>(i)] > kActiveBlendShapeWeight)
            return i + 1;
    return 0;
}

void SkinnedMeshJob(GeometryJobData* data)
{
    // The device passes back the pointer SkinMesh stored as instruction.data, which is really a
    // SkinMeshInfo. The cast holds only while the leading fields of both structs line up, which
    // the static_assert below enforces.
    DeformSkinnedMeshJob(reinterpret_cast<SkinMeshInfo*>(data));
}

void DrawSkinnedMeshNode(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels, int subset)
{
    // A node whose renderer pointer is null draws nothing.
    if (BaseRenderer* renderer = queue.nodes[nodeIndex].renderer)
        renderer->Render(subset, channels);
}

void CleanupSkinnedMeshNode(RenderNodeQueue& queue, int nodeIndex)
{
    // A negative offset marks a node without additional data. Otherwise this Release balances the
    // Init done in AddAsRenderNode, so it has to run once for each node that was filled there.
    const int offset = queue.nodes[nodeIndex].rendererDataOffset;
    if (offset < 0)
        return;
    reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + offset)->Release();
}
} // namespace

// SkinnedMeshJob reads GeometryJobData memory as a SkinMeshInfo, so reordering the first fields of
// either struct would send the output pointers and counts to the wrong members. This stops the
// build instead.
static_assert(offsetof(SkinMeshInfo, outVertices) == offsetof(GeometryJobData, vertexData) &&
                  offsetof(SkinMeshInfo, outIndices) == offsetof(GeometryJobData, indexData) &&
                  offsetof(SkinMeshInfo, outVertexCount) == offsetof(GeometryJobData, vertexDataSize) &&
                  offsetof(SkinMeshInfo, outIndexCount) == offsetof(GeometryJobData, indexDataSize),
              "the device writes a skinning block's first fields as job data");

// ---- Matrices ----

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& rootWorldToLocal, Matrix4x4f* out, int count)
{
    // Fills out with one matrix per bone that takes a bind-space vertex into the root's space. A
    // count larger than the number of bind poses is refused, since the multiplication reads
    // bindPoses[i] for each i below count. On false the contents of out must not be used.
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || count <= 0 || static_cast<size_t>(count) > mesh->GetBindposes().size())
        return false;
    if (!CalculateAnimatedPoses(out, count))
        return false;
    // out[i] = root · (pose[i] · bindPose[i]), built in place over the poses.
    const Matrix4x4f* bindPoses = mesh->GetBindposes().data();
#if defined(ORVANE_SKINNING_PORTABLE_ONLY)
    for (int i = 0; i < count; ++i)
    {
        // The intermediate product needs its own storage because out[i] is both the pose being
        // read and the place of the final result.
        Matrix4x4f posed;
        MultiplyMatrices4x4(&out[i], &bindPoses[i], &posed);
        MultiplyMatrices4x4(&rootWorldToLocal, &posed, &out[i]);
    }
#else
    MultiplyMatrixArrayWithBase4x4_NEON(&rootWorldToLocal, out, bindPoses, out, static_cast<size_t>(count));
#endif
    return true;
}

bool SkinnedMeshRenderer::DoesQualifyForGPUSkinning() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Cloth rules the GPU out because the simulation reads the CPU copy of the vertices. The pose
    // buffer must exist already, as SkinMesh uploads the matrices into it without creating it.
    return m_Cloth == nullptr && m_GPUSkinPoseBuffer != nullptr && settings != nullptr && settings->GetGPUSkinning();
}

// ---- Preparation ----

bool SkinnedMeshRenderer::VerifyBoneInfluences(Mesh& mesh, int boneCount)
{
    if (mesh.VerifyBoneIndices(boneCount))
        return true;
    // Preparation runs every frame (and for every particle emitted from the surface): the fault
    // is reported once until the mesh changes.
    if (!m_ReportedBadInfluences)
    {
        // The flag silences only the message. The check itself still returns false on each call,
        // so the renderer stays unskinned while the mesh and its bones disagree.
        m_ReportedBadInfluences = true;
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
    }
    return false;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinCommon(int flags, JobBatchDispatcher* dispatcher)
{
    // Cleared before any check, so the request counts as served even when preparation then returns
    // null. Besides the block, the method leaves results in the renderer: m_SourceChannelMask, the
    // vertex buffer and, if asked for, m_CPUSkinnedVertices. The caller owns the returned block
    // and must deallocate it or pass it to something that does.
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    Transform* root = GetActualRootBoneFromAnyThread();
    if (mesh == nullptr || root == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    const int blendShapes = ActiveBlendShapeCount(m_BlendShapeWeights, m_BlendShapeChannelCount);

    int boneCount = static_cast<int>(mesh->GetBindposes().size());
    bool skinning = false;
    if (boneCount >= 1)
    {
        // Checked before any job: a kernel trusts every index it reads.
        if (!VerifyBoneInfluences(*mesh, boneCount))
            return nullptr;
        // Skinning needs weights in the mesh and a source of poses, either explicit bone
        // transforms or indices into an animator's skeleton. When neither source is there, the
        // animator binding is tried once more before giving up; without one the mesh is handled as
        // unskinned.
        const bool hasWeights = !mesh->GetBoneWeights().empty();
        if (hasWeights && m_Bones.empty() && m_SkeletonIndices.empty())
            CreateCachedAnimatorBinding();
        skinning = hasWeights && (!m_Bones.empty() || !m_SkeletonIndices.empty());
    }
    // With no bones counted, Allocate reserves no bone matrices and DeformSkinnedMesh takes its
    // copy or blend-only path.
    if (!skinning)
        boneCount = 0;
    // One active blend shape is enough to send the renderer to the CPU, because the GPU path reads
    // the mesh's own vertices, to which no shapes have been applied.
    const bool gpu = skinning && (flags & kPrepareAllowGPU) != 0 && blendShapes == 0 && DoesQualifyForGPUSkinning();
    const bool blend = skinning ? (!gpu && blendShapes > 0) : m_BlendShapeChannelCount != 0;
    const int blendCount = blend ? blendShapes : 0;

    // BakeMesh reads this mask after preparation to decide which channels the baked mesh gets.
    m_SourceChannelMask = mesh->GetAvailableChannels();
    SkinMeshInfo* info = SkinMeshInfo::Allocate(boneCount, blendCount);
    info->boneCount = boneCount;
    info->blendshapeCount = blendCount;
    info->vertexCount = static_cast<int>(mesh->GetVertexCount());
    info->skinOnGPU = gpu;

    if (skinning)
    {
        info->bonesPerVertex = GetBonesPerVertex();
        info->compactSkin = mesh->GetSkinInfluence(info->bonesPerVertex);
        // Explicit bones are evaluated here and now, relative to the root without its scale.
        // Animator-driven bones are filled in by a task, so cachedPose may still be unwritten when
        // this returns and must not be read before the fence completes.
        const bool made = m_Bones.empty() ? ScheduleSkinMatricesTask(info->cachedPose, boneCount, false, dispatcher)
                                          : CalculateSkinningMatrices(root->GetWorldToLocalMatrixNoScale(),
                                                                      info->cachedPose, boneCount);
        if (!made)
        {
            SkinMeshInfo::Deallocate(info);
            return nullptr;
        }
        // Deforming waits for the animator's matrices.
        if (m_Bones.empty())
            info->dependsOnFence = m_SkinMatricesFence;
    }
    else
    {
        // The cloth simulates in world size: unskinned vertices take the root's scale (the block
        // of a mesh without bones or shapes keeps one matrix for it).
        info->compactSkin = nullptr;
        if (m_Cloth != nullptr && info->cachedPose != nullptr)
        {
            // Starting from identity and overwriting only the 3x3 part leaves the translation at
            // zero, so vertices are scaled about the root's origin and do not move with it.
            const Matrix3x3f scale = root->GetWorldScale();
            Matrix4x4f& m = *info->cachedPose;
            m.SetIdentity();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    m.Get(row, column) = scale.Get(row, column);
        }
        else
        {
            // A null pose tells DeformSkinnedMesh to copy the vertices without a transform.
            // Nothing leaks, because the matrix slot lies inside the block's single allocation.
            info->cachedPose = nullptr;
        }
    }
    if (blendCount > 0)
    {
        // blendCount comes from ActiveBlendShapeCount, which is bounded by the size of the weight
        // vector, so the copy stays inside both arrays. The block holds its own weights, and later
        // changes on the renderer do not reach a running job.
        std::memcpy(info->blendshapeWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendCount));
        info->blendshapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream0 = vertices.GetStream(0);
    // The block points straight into the mesh's first stream, so the mesh data must outlive the
    // deformation. Output uses the same stride, which lets the result replace that stream at draw
    // time. The offsets stay -1 until a channel proves to be present in it.
    info->inVertices = vertices.GetDataPtr() + stream0.offset;
    info->inStride = info->outStride = stream0.stride;
    info->normalOffset = info->tangentOffset = -1;

    if ((flags & kPrepareNoVertexBuffer) == 0 && GetUncheckedGfxDevice() != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinnedVertexBuffer == nullptr)
            m_SkinnedVertexBuffer = device.CreateVertexBuffer();
        // The mode follows the path chosen for this frame: the GPU writes through stream output,
        // jobs write into a dynamic buffer. A renderer that changes path therefore gets its buffer
        // updated below even if the size is unchanged.
        const GfxBufferMode mode = gpu                                        ? kGfxBufferModeStreamOutput
                                   : device.GetRenderer() == kGfxRendererNull ? kGfxBufferModeCircular
                                                                              : kGfxBufferModeDynamic;
        // The buffer holds exactly one copy of the first stream: 1000 vertices at a stride of 40
        // need 40000 bytes. It is set up again only when the mode or this size differs, so an
        // unchanged renderer keeps its buffer.
        const size_t size = size_t(info->vertexCount) * size_t(info->inStride);
        if (m_SkinnedVertexBuffer->GetMode() != mode || m_SkinnedVertexBuffer->GetBufferSize() != size)
            device.UpdateBuffer(m_SkinnedVertexBuffer, mode, kGfxBufferLabelDefault, size, nullptr, 0);
    }
    // The channel offsets and the CPU copy below serve the CPU deformation only.
    if (gpu)
        return info;

    // Only the channels of the first stream are deformed.
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    // A normal or tangent stored in another stream is left as the mesh has it, since the output
    // buffer has no room for it.
    info->skinNormals = vertices.HasChannel(kShaderChannelNormal) && normal.stream == 0;
    info->normalOffset = info->skinNormals ? normal.offset : -1;
    info->skinTangents = vertices.HasChannel(kShaderChannelTangent) && tangent.stream == 0;
    info->tangentOffset = info->skinTangents ? tangent.offset : -1;
    if ((flags & kPrepareToCPUVertices) != 0)
    {
        // The block borrows this vector's memory, so the vector must not be resized while the
        // block is in use. It outlives the block, and UploadCloths reads it later.
        m_CPUSkinnedVertices.resize(size_t(info->vertexCount) * size_t(info->inStride));
        info->outVerticesCPU = m_CPUSkinnedVertices.data();
    }
    return info;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinGPU(int flags, JobBatchDispatcher* dispatcher)
{
    SkinMeshInfo* info = PrepareSkinCommon(flags, dispatcher);
    // Only a block that really goes to the GPU asks the mesh for its influence buffer. Non-null
    // also means m_CachedMesh was checked, which is why it is used here without a test.
    if (info != nullptr && info->skinOnGPU)
        info->gpuSkinSourceBuffer = m_CachedMesh->QueryGpuSkinSourceBuffer(info->bonesPerVertex);
    return info;
}

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinCustom(const Matrix4x4f& matrix)
{
    // Prepares bones and shapes against a matrix chosen by the caller instead of the root's. The
    // block carries no vertex count, source or output pointers; whoever deforms with it has to set
    // those and free the block afterwards.
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetBindposes().empty() || mesh->GetBoneWeights().empty())
        return nullptr;
    if (m_Bones.empty() && m_SkeletonIndices.empty())
        CreateCachedAnimatorBinding();
    // The matrices are computed directly from bone transforms, so a renderer that has only
    // skeleton indices gets null here, unlike in PrepareSkinCommon.
    if (m_Bones.empty())
        return nullptr;
    const int boneCount = static_cast<int>(mesh->GetBindposes().size());
    if (!VerifyBoneInfluences(*mesh, boneCount))
        return nullptr;
    const int blendShapes = ActiveBlendShapeCount(m_BlendShapeWeights, m_BlendShapeChannelCount);
    SkinMeshInfo* info = SkinMeshInfo::Allocate(boneCount, blendShapes);
    info->boneCount = boneCount;
    info->blendshapeCount = blendShapes;
    info->bonesPerVertex = GetBonesPerVertex();
    info->compactSkin = mesh->GetSkinInfluence(info->bonesPerVertex);
    if (!CalculateSkinningMatrices(matrix, info->cachedPose, boneCount))
    {
        SkinMeshInfo::Deallocate(info);
        return nullptr;
    }
    if (blendShapes > 0)
    {
        std::memcpy(info->blendshapeWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(blendShapes));
        info->blendshapes = &mesh->GetBlendShapeData();
    }
    return info;
}

// ---- Skinning ----

void SkinnedMeshRenderer::EndCurrentSkinningInstance()
{
    // Zero means no fence is held, so repeated calls do nothing. The id is cleared even without a
    // device, so one fence is not handed back twice.
    if (m_SkinningFenceID == 0)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->PutGeometryJobFence(m_SkinningFenceID);
    m_SkinningFenceID = 0;
}

void SkinnedMeshRenderer::SkinMesh(SkinMeshInfo* info, bool lastGPUSkin, GfxDevice& device,
                                   GeometryJobInstruction* instructions, int& count)
{
    // The previous deformation's fence is given back before a new one can take its place;
    // otherwise its id would be overwritten and lost. From here on info belongs to this method,
    // and the caller must not touch it again.
    EndCurrentSkinningInstance();
    Mesh* mesh = m_CachedMesh;
    if (info->skinOnGPU)
    {
        // The matrices are uploaded from this thread, so an animator task still writing them has
        // to finish first.
        CompleteFenceInternal(info->dependsOnFence);
        MeshBuffers buffers;
        const uint32_t streamChannels = mesh->GetVertexData().GetStream(0).channelMask;
        if (info->gpuSkinSourceBuffer != nullptr && m_SkinnedVertexBuffer != nullptr &&
            mesh->GetMeshBuffers(buffers, streamChannels) && buffers.vertexStreamCount > 0)
        {
            // The pose upload has to precede the dispatch that reads it. If a buffer is missing,
            // both are skipped and the block is still freed below.
            device.UpdateSkinPoseBuffer(m_GPUSkinPoseBuffer, info->cachedPose, info->boneCount);
            device.SkinOnGPU(buffers.vertexStreams[0], info->gpuSkinSourceBuffer, m_GPUSkinPoseBuffer,
                             m_SkinnedVertexBuffer, info->vertexCount, info->bonesPerVertex, streamChannels,
                             lastGPUSkin);
            device.AddGPUSkinningStats(info->vertexCount);
        }
        SkinMeshInfo::Deallocate(info);
        return;
    }
    // The job reads the mesh's shared data; the reference keeps it for the job alone, so a
    // main-thread edit copies instead of writing under the worker.
    info->sharedMeshData = mesh->AcquireSharedMeshData();
    m_SkinningFenceID = device.CreateGeometryJobFence();
    // Appends one instruction, so the caller's array needs a free slot at count. GPU blocks return
    // before this point and use none, which makes the number of blocks a sufficient size.
    GeometryJobInstruction& instruction = instructions[count++];
    instruction = GeometryJobInstruction();
    instruction.fence = m_SkinningFenceID;
    instruction.data = reinterpret_cast<GeometryJobData*>(info);
    instruction.vertexBuffer = m_SkinnedVertexBuffer;
    instruction.vertexOffset = 0;
    // Without a vertex buffer the size is 0, and the instruction describes no output range.
    instruction.vertexSize = m_SkinnedVertexBuffer != nullptr ? m_SkinnedVertexBuffer->GetBufferSize() : 0;
}

bool SkinnedMeshRenderer::SkinMeshImmediate()
{
    // Passing no flags keeps the block off the GPU, so SkinMesh adds exactly one instruction. True
    // means the work was scheduled, not that it has finished; the fence covers the rest.
    SkinMeshInfo* info = PrepareSkinCommon(0, nullptr);
    if (info == nullptr || GetUncheckedGfxDevice() == nullptr)
    {
        // Reached with a null block or with a block but no device; Deallocate accepts null, so
        // both end here.
        SkinMeshInfo::Deallocate(info);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    GeometryJobInstruction instruction;
    int count = 0;
    SkinMesh(info, true, device, &instruction, count);
    if (count != 0)
        device.ScheduleGeometryJobsInternal(&SkinnedMeshJob, &instruction, 1);
    return true;
}

namespace
{
void DeformForClothJob(void* data)
{
    // Cloth blocks have memAllocatedForJob cleared, so the shared job function leaves them alive
    // for the main thread to read and free.
    DeformSkinnedMeshJob(static_cast<SkinMeshInfo*>(data));
}
} // namespace

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* processed)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool cloth = type == kUpdateCloth;
    // The cloth pass deforms into the CPU copy the simulation reads; it needs no device.
    if (device == nullptr && !cloth)
        return;
    List<SkinnedMeshRenderer>& active = GetActiveSkinnedMeshes();
    std::vector<std::pair<SkinnedMeshRenderer*, SkinMeshInfo*>> blocks;
    {
        // Preparation may schedule animator tasks for many renderers. They gather in one
        // dispatcher and are kicked together after the loop, instead of one kick per renderer.
        JobBatchDispatcher dispatcher;
        for (ListNode<SkinnedMeshRenderer>* node = active.begin(); node != active.end(); node = node->GetNext())
        {
            SkinnedMeshRenderer* renderer = node->GetData();
            // Each pass takes its own kind: renderers with a cloth in the cloth pass, the others
            // in the normal one.
            if ((renderer->m_Cloth != nullptr) != cloth)
                continue;
            if (SkinMeshInfo* info =
                    renderer->PrepareSkinGPU(cloth ? kPrepareToCPUVertices : kPrepareAllowGPU, &dispatcher))
            {
                // A cloth block outlives its job: the cloth reads it afterwards.
                info->memAllocatedForJob = !cloth;
                blocks.emplace_back(renderer, info);
            }
        }
        dispatcher.KickJobs();
    }
    // The list names the renderers that produced a block, so one that failed preparation is
    // absent. The early return for a missing device leaves the caller's list as it was.
    if (processed != nullptr)
    {
        processed->clear();
        for (const auto& block : blocks)
            processed->push_back(block.first);
    }
    if (cloth)
    {
        // The vector gets its full size before scheduling, because jobs are tied to the addresses
        // of its elements and growing it would move them.
        std::vector<JobFence> fences(blocks.size());
        {
            JobBatchDispatcher dispatcher;
            for (size_t i = 0; i < blocks.size(); ++i)
                dispatcher.ScheduleJobInternal(fences[i], &DeformForClothJob, blocks[i].second);
            dispatcher.KickJobs();
        }
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            // The order matters: the job must be done before physics gets the pointers, and the
            // block must live until they are handed over. The vertices themselves stay in the
            // renderer's own vector after the block is freed.
            CompleteFenceInternal(fences[i]);
            blocks[i].first->ReadSkinningDataForCloth(*blocks[i].second, false);
            SkinMeshInfo::Deallocate(blocks[i].second);
        }
        return;
    }

    // Finds the block that tells the device the GPU batch is over. With GPU flags {yes, no, yes,
    // no} it is index 2; with none, the index stays at blocks.size() and matches no block.
    size_t lastGPU = blocks.size();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].second->skinOnGPU)
            lastGPU = i;

    GeometryJobInstruction stackInstructions[kStackInstructions];
    std::vector<GeometryJobInstruction> heapInstructions;
    GeometryJobInstruction* instructions = stackInstructions;
    // 38 blocks still fit on the stack; 39 move to the heap. Sizing by blocks rather than by CPU
    // jobs may leave slots unused but cannot run out.
    if (blocks.size() > size_t(kStackInstructions))
    {
        heapInstructions.resize(blocks.size());
        instructions = heapInstructions.data();
    }
    int count = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].first->SkinMesh(blocks[i].second, i == lastGPU, *device, instructions, count);
    if (count != 0)
        device->ScheduleGeometryJobsInternal(&SkinnedMeshJob, instructions, static_cast<uint32_t>(count));
}

// ---- Cloth ----

void SkinnedMeshRenderer::UpdateClothData()
{
    if (m_Cloth == nullptr)
        return;
    // The synchronous variant, run on the calling thread. It leaves the vertex buffer alone and
    // fills only the CPU copy.
    SkinMeshInfo* info = PrepareSkinCommon(kPrepareNoVertexBuffer | kPrepareToCPUVertices, nullptr);
    if (info == nullptr)
        return;
    DeformSkinnedMesh(*info);
    ReadSkinningDataForCloth(*info, true);
    // DeformSkinnedMesh does not free its block, unlike the job wrapper, so it is done here.
    SkinMeshInfo::Deallocate(info);
}

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info, bool flag)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || info.outVerticesCPU == nullptr)
        return;
    // All three pointers lead into the same interleaved records and share one stride. With normals
    // at offset 12 and a stride of 40, the second normal lies at byte 52. A channel that was not
    // deformed is passed as null.
    uint8_t* vertices = static_cast<uint8_t*>(info.outVerticesCPU);
    void* normals = info.skinNormals && info.normalOffset >= 0 ? vertices + info.normalOffset : nullptr;
    void* tangents = info.skinTangents && info.tangentOffset >= 0 ? vertices + info.tangentOffset : nullptr;
    physics->SetUpSkinnedBuffersOnSkinnedCloth(*m_Cloth, vertices, normals, tangents,
                                               static_cast<size_t>(info.outStride), flag);
}

void SkinnedMeshRenderer::UploadCloths(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    IPhysics* physics = GetIPhysics();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        // An empty CPU copy means the renderer was not prepared for cloth; its bounds are left
        // alone too.
        if (renderer == nullptr || renderer->m_CPUSkinnedVertices.empty())
            continue;
        const std::vector<uint8_t>& skinned = renderer->m_CPUSkinnedVertices;
        if (device != nullptr && renderer->m_SkinnedVertexBuffer != nullptr)
        {
            // Never more than either holds: a mesh changed since the cloth pass resized one.
            const size_t bytes = std::min(skinned.size(), renderer->m_SkinnedVertexBuffer->GetBufferSize());
            // If the device gives no memory to write, the old contents stay and the bounds are
            // still updated.
            if (void* out = device->BeginBufferWrite(renderer->m_SkinnedVertexBuffer, 0, bytes))
            {
                std::memcpy(out, skinned.data(), bytes);
                device->EndBufferWrite(renderer->m_SkinnedVertexBuffer, bytes);
            }
        }
        Transform* root = renderer->GetActualRootBone();
        if (physics == nullptr || renderer->m_Cloth == nullptr || root == nullptr)
            continue;
        // The root's local space, so the renderer's world bounds come out as the cloth's.
        AABB local;
        TransformAABB(physics->GetClothWorldBounds(*renderer->m_Cloth), root->GetWorldToLocalMatrix(), local);
        renderer->m_AABB = local;
        // Clearing the flag marks the cloth's bounds as current, so they are not taken for stale.
        renderer->m_DirtyAABB = false;
        renderer->BoundsChanged();
    }
}

// ---- Drawing ----

uint32_t SkinnedMeshRenderer::GetMeshIDSmall() const
{
    return 0;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || m_SkinnedVertexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (const ShaderPropertySheet* properties = GetCustomProperties())
        device.SetShaderPropertiesCopied(*properties);
    // The fence of a pending deformation is given back before the buffer it writes is bound for
    // drawing.
    EndCurrentSkinningInstance();
    MeshBuffers buffers;
    if (!mesh->GetMeshBuffers(buffers, channels.sourceMask) || buffers.vertexStreamCount == 0)
        return;
    // Only the first stream is swapped. Its layout still fits, because deformation keeps the
    // source stride and offsets, and the remaining streams and the indices come from the mesh
    // unchanged.
    buffers.vertexStreams[0].buffer = m_SkinnedVertexBuffer;
    DrawUtil::DrawMeshBuffersRaw(buffers, *mesh, channels, subsetIndex);
}

void SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    mesh->CreateMesh();
    // A renderer seen for the first time this frame skins now; nothing is drawn when it cannot.
    if ((m_NeedsSkinning || m_SkinnedVertexBuffer == nullptr) && !SkinMeshImmediate())
        return;
    EndCurrentSkinningInstance();
    const int index = FlattenToRenderQueue(queue, *this, a, b, tagID);
    const int offset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
    // The reference and the data pointer are taken after both calls that can grow the queue; taken
    // earlier, they could point into memory it has given up. The node keeps an offset for the same
    // reason.
    RenderNodeQueue::Node& node = queue.nodes[index];
    node.rendererType = kRendererSkinnedMesh;
    node.rendererDataOffset = offset;
    reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + offset)
        ->Init(*mesh, nullptr, GetInstanceID(), m_SkinnedVertexBuffer);
    node.drawCallback = &DrawSkinnedMeshNode;
    node.cleanupCallback = &CleanupSkinnedMeshNode;
    // Deformed vertices are the renderer's own: never batched.
    node.drawMultipleCallback = nullptr;
}

// ---- Baking ----

namespace
{
void CopyChannel(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t bytes,
                 uint32_t count)
{
    // Only the given number of bytes is written per vertex, so neighbouring channels in the same
    // interleaved record survive.
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(dst + size_t(v) * dstStride, src + size_t(v) * srcStride, bytes);
}
} // namespace

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // The renderer's own transform is the root while baking.
    const PPtr<Transform> savedRoot = m_RootBone;
    // PrepareSkinCommon looks up the root through this field, so it is emptied for the duration.
    // Each exit past this point has to restore it, or the renderer would keep skinning against the
    // wrong root.
    m_RootBone = PPtr<Transform>();
    SkinMeshInfo* info = PrepareSkinCommon(kPrepareNoVertexBuffer, nullptr);
    if (info == nullptr)
    {
        m_RootBone = savedRoot;
        return;
    }
    // Deform into a copy first: the target may be the source itself, whose influences and
    // vertices the block points at until it is freed.
    const uint32_t vertexCount = static_cast<uint32_t>(info->vertexCount);
    const uint32_t stride0 = static_cast<uint32_t>(info->inStride);
    std::vector<uint8_t> deformed(size_t(vertexCount) * stride0);
    // Output goes to a local vector, so neither the renderer's vertex buffer nor its CPU copy
    // changes through baking.
    info->outVerticesCPU = deformed.data();
    DeformSkinnedMesh(*info);
    SkinMeshInfo::Deallocate(info);

    const VertexData& sv = source->GetVertexData();
    // Bytes, channels and streams are all copied out before the target is resized. When both
    // meshes share data, the resize may replace what sv refers to, so the copying loop works from
    // these copies.
    const std::vector<uint8_t> sourceBytes(sv.GetDataPtr(), sv.GetDataPtr() + sv.GetDataSize());
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    std::memcpy(channels, sv.GetChannels(), sizeof(channels));
    std::memcpy(streams, sv.GetStreams(), sizeof(streams));
    const uint32_t mask = m_SourceChannelMask;
    const VertexChannelsLayout channelsLayout = sv.GetChannelsLayout();
    const VertexStreamsLayout streamsLayout = sv.GetStreamsLayout();
    // True for baking into the source itself and also for two meshes that share one data block.
    // The target then has the right indices already, and they are neither collected nor set again.
    const bool sameData = &target.GetSharedMeshData() == &source->GetSharedMeshData();
    struct SubMeshIndices
    {
        std::vector<uint32_t> indices;
        GfxPrimitiveType topology;
    };
    std::vector<SubMeshIndices> subMeshes;
    if (!sameData)
        for (int s = 0; s < source->GetSubMeshCount(); ++s)
        {
            subMeshes.push_back({{}, source->GetSubMesh(s).topology});
            source->GetIndices(subMeshes.back().indices, s);
        }

    target.SetBoneWeights(nullptr, 0);
    target.UnshareMeshData();
    target.ResizeVertices(vertexCount, mask, 0, channelsLayout, streamsLayout);
    // Channel by channel, so whatever layout the target ended with gets the right bytes: the
    // first stream's channels from the deformed copy, the others from the source.
    const VertexData& tv = target.GetVertexData();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Skips channels the source lacks and channels the resized target did not keep.
        if ((mask & (1u << c)) == 0 || !tv.HasChannel(c) || channels[c].dimension == 0)
            continue;
        uint8_t* dst = tv.GetChannelDataPtr(c);
        // Where the formats differ in size the smaller one limits the copy: 12 source bytes into
        // an 8-byte channel copy 8, so nothing spills into the next channel.
        const uint32_t bytes = std::min(GetChannelByteSize({channels[c].format, channels[c].dimension}),
                                        GetChannelByteSize({tv.GetChannel(c).format, tv.GetChannel(c).dimension}));
        const StreamInfo& s = streams[channels[c].stream];
        // The deformed copy starts at the first stream itself, so only the channel offset applies.
        // The source copy starts at the beginning of all vertex data and needs the stream's offset
        // as well.
        const uint8_t* src = channels[c].stream == 0 ? deformed.data() + channels[c].offset
                                                     : sourceBytes.data() + s.offset + channels[c].offset;
        CopyChannel(src, s.stride, dst, tv.GetChannelStride(c), bytes, vertexCount);
    }
    if (!sameData)
    {
        target.SetSubMeshCount(static_cast<int>(subMeshes.size()), false);
        for (size_t s = 0; s < subMeshes.size(); ++s)
            target.SetIndices(subMeshes[s].indices.data(), static_cast<uint32_t>(subMeshes[s].indices.size()),
                              static_cast<int>(s), subMeshes[s].topology);
    }
    target.SetChannelsDirty(mask, !sameData);

    // Bounds from the bones, relative to the renderer without its scale.
    const int boneCount = static_cast<int>(source->GetBindposes().size());
    // Poses are evaluated while m_RootBone is still cleared. The tests short-circuit, so the
    // bounds calculation sees the poses only after they were filled.
    std::vector<Matrix4x4f> poses(static_cast<size_t>(boneCount));
    MinMaxAABB box;
    if (boneCount > 0 &&
        CalculateAnimatedPosesWithRoot(GetTransform().GetWorldToLocalMatrixNoScale(), poses.data(), boneCount) &&
        CalculateBoneBasedBounds(poses.data(), boneCount, box))
        target.SetBounds(AABB(box));
    else
        target.RecalculateBounds(); // baked into the source itself, its skin is gone
    m_RootBone = savedRoot;
}
