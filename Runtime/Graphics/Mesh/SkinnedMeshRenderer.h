#pragma once
// SkinnedMeshRenderer: draws a mesh deformed by bones and blend shapes. Bones are its own
// transforms (m_Bones, one per bind pose); with none, an animator's skeleton would supply them,
// and without the animation module such a renderer skins nothing. Each frame the visible ones
// (gActiveSkinnedMeshes) prepare a job block, deform into a vertex buffer of their own (CPU
// geometry jobs, or transform feedback on the device), and draw the mesh with that buffer in
// place of its first stream.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>
#include <vector>

class GfxBuffer;
class GfxDevice;
class GPUSkinPoseBuffer;
class JobBatchDispatcher;
class Mesh;
class MinMaxAABB;
struct GeometryJobInstruction;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer, 137, "SkinnedMeshRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNormal = 1,
    };
    // PrepareSkinCommon flags.
    enum
    {
        kPrepareNoVertexBuffer = 1 << 0,
        kPrepareToCPUVertices = 1 << 1,
        kPrepareAllowGPU = 1 << 3,
    };

    SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // ---- Component life cycle ----
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // ---- Mesh, bones, settings ----
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    // m_Quality, or the quality level's blend weights for 0; 1, 2 or 4.
    int GetBonesPerVertex() const;
    void SetUpdateWhenOffscreen(bool update);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetLocalAABB(const AABB& bounds);
    void GetSkinnedMeshLocalAABB(AABB& out);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    uint32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }

    // m_RootBone when it is loaded, else the renderer's own transform; null for a renderer
    // that (as read from a file) is on no game object.
    Transform* GetActualRootBone() const;
    Transform* GetActualRootBoneFromAnyThread() const;

    // ---- Poses and bounds ----
    bool CalculateAnimatedPoses(Matrix4x4f* out, int count);
    bool CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* out, int count);
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& out);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& out);
    bool CalculateSkinningMatrices(const Matrix4x4f& rootWorldToLocal, Matrix4x4f* out, int count);
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    bool HasAnimatorBinding() const { return m_CachedAnimatorID != 0 && !m_SkeletonIndices.empty(); }
    // The animator's skinning-matrix job into out (poses only: global poses), scheduled after
    // its skeleton pose into the skin-matrices fence; false without a binding or the module.
    bool ScheduleSkinMatricesTask(Matrix4x4f* out, int count, bool posesOnly, JobBatchDispatcher* dispatcher);

    // ---- Skinning and drawing ----
    SkinMeshInfo* PrepareSkinCommon(int flags, JobBatchDispatcher* dispatcher);
    SkinMeshInfo* PrepareSkinGPU(int flags, JobBatchDispatcher* dispatcher);
    // A block with matrices relative to `matrix` for skinning the surface elsewhere (particle
    // emission); the caller fills source and destination. Null without bones to skin with.
    SkinMeshInfo* PrepareSkinCustom(const Matrix4x4f& matrix);
    void SkinMesh(SkinMeshInfo* info, bool lastGPUSkin, GfxDevice& device, GeometryJobInstruction* instructions,
                  int& count);
    bool SkinMeshImmediate();
    void EndCurrentSkinningInstance();
    bool DoesQualifyForGPUSkinning() const;
    void BakeMesh(Mesh& target);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID) override;
    uint32_t GetMeshIDSmall() const override;
    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }

    // Every active renderer of the kind given, in list order; `processed` receives those that
    // produced a block.
    static void UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* processed);
    // The player loop's step.
    static void UpdateAllSkinnedMeshesNormal() { UpdateAllSkinnedMeshes(kUpdateNormal, nullptr); }

    // ---- Cloth ----
    // The game object's cloth (set by the physics module's cloth, null when it goes); a renderer
    // with cloth skins on the CPU in the physics module's cloth pass, never on the GPU.
    void SetCloth(Orvane::Component* cloth) { m_Cloth = cloth; }
    Orvane::Component* GetCloth() const { return m_Cloth; }
    // Skins on the calling thread and hands the result to the cloth as its new set-up.
    void UpdateClothData();
    // Hands the block's deformed vertices, normals and tangents to the cloth.
    void ReadSkinningDataForCloth(const SkinMeshInfo& info, bool flag);
    // After the cloth simulation: each renderer's deformed vertices go to its skinned buffer and
    // its bounds become the cloth's.
    static void UploadCloths(const std::vector<SkinnedMeshRenderer*>& renderers);
    static size_t GetActiveSkinnedMeshCount();

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Message handlers of the mesh.
    void DidDeleteMesh();
    void DidModifyMesh();
    void UpdateCachedMesh();

private:
    void UpdateVisibleSkinnedMeshQueue(bool active);
    void ValidateStoredSettings();
    void DestroyDeviceResources();
    // Whether the mesh's bone indices stay below the bone count; the first failure is logged.
    bool VerifyBoneInfluences(Mesh& mesh, int boneCount);

    JobFence m_SkinMatricesFence;
    uint32_t m_SkinningFenceID = 0;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    std::vector<uint16_t> m_SkeletonIndices;
    int32_t m_RootSkeletonIndex = 0;
    int m_CachedAnimatorID = 0;
    uint32_t m_BlendShapeChannelCount = 0;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_SkinVisible = false;
    bool m_NeedsSkinning = false;
    bool m_ReportedBadInfluences = false;
    bool m_ReportedBindposeMismatch = false;
    GfxBuffer* m_SkinnedVertexBuffer = nullptr;
    std::vector<uint8_t> m_CPUSkinnedVertices;
    uint32_t m_SourceChannelMask = 0;
    GPUSkinPoseBuffer* m_GPUSkinPoseBuffer = nullptr;
    Orvane::Component* m_Cloth = nullptr;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_ActiveNode;
};

void RegisterClass_SkinnedMeshRenderer();
