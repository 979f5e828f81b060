#pragma once
// The part of every drawable object that culling and the render loops see: the cached
// transform and bounds, lightmap and probe settings, shadow flags, and the few virtual
// operations a render loop calls (materials, submesh of a material, single and multiple
// draws). Component renderers derive from it, and so do the one-frame intermediate renderers.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/TransformInfo.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct ChannelAssigns;
class Mesh;
class ShaderPropertySheet;
class Transform;
struct RenderMultipleMeshData;
struct RenderNodeQueue;
namespace Orvane
{
class Material;
}

enum LightmapType : int
{
    kStaticLightmap = 0,
    kDynamicLightmap = 1,
    kLightmapTypeCount = 2
};

constexpr uint16_t kLightmapIndexNone = 0xFFFF;
constexpr int kMaxLightmapIndex = 65535;

// The baked and realtime lightmap index read as one 32-bit word.
struct LightmapIndices
{
    uint16_t indices[kLightmapTypeCount] = {kLightmapIndexNone, kLightmapIndexNone};
};
static_assert(sizeof(LightmapIndices) == 4, "two 16-bit indices");

enum ShadowCastingMode : uint8_t
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
    kShadowCastingTwoSided = 2,
    kShadowCastingShadowsOnly = 3
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
    {
        FlattenToRenderQueue(queue, *this, a, b, tagID);
    }
    virtual bool AllowsBatching() const { return false; }
    virtual void RenderMultiple(const RenderMultipleMeshData&, const ChannelAssigns&) {}
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Orvane::Material> GetMaterial(int i) const = 0;
    virtual int GetSubsetIndex(int i) const { return i; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }
    // The mesh the batched draws of this renderer take, and the mesh whose vertex streams are
    // added to it; renderers without meshes answer null.
    virtual Mesh* GetMeshUsedForRendering() const { return nullptr; }
    virtual Mesh* GetAdditionalVertexStreams() const { return nullptr; }
    virtual int GetDistanceSortPriority() const { return 0; }
    virtual void UpdateTransformInfo() = 0;
    // The renderer scene moved this renderer's node: its new handle.
    virtual void NotifySceneHandleChange(int newHandle) { (void)newHandle; }
    // Delivers the pre-render script message ("OnWillRenderObject") to the renderer's game
    // object; renderers without one have nobody to tell.
    virtual void SendWillRenderObjectMessage() {}

    // Bring the cached transform up to date first when it is stale.
    void GetLocalAABB(AABB& out);
    void GetWorldAABB(AABB& out);
    const TransformInfo& GetTransformInfo();
    // The cache as it is, for jobs: renderers are brought up to date before culling starts.
    const TransformInfo& GetCachedTransformInfo() const { return m_TransformInfo; }
    // Brings the cache up to date when either dirty flag is set.
    void UpdateTransformInfoIfDirty();

    int GetLightmapIndexInt(LightmapType type) const;
    // -1 is none; out of range also stores none, with an error.
    void SetLightmapIndexIntNoDirty(int index, LightmapType type);
    void SetLightmapSTNoDirty(const Vector4f& scaleOffset, LightmapType type);
    const Vector4f& GetLightmapST(LightmapType type) const { return m_LightmapST[type]; }
    LightmapIndices GetLightmapIndices() const { return m_LightmapIndices; }

    uint8_t GetRendererType() const { return m_RendererType; }
    uint8_t GetShadowCastingMode() const { return m_CastShadows; }
    void SetShadowCastingMode(uint8_t mode) { m_CastShadows = mode; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    // Holds one reference on the sheet; null clears it.
    void SetCustomProperties(ShaderPropertySheet* properties);
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    int GetLightProbeUsage() const { return m_UseLightProbes; }
    // Interpolated probes: the cell the next lookup starts from, written back by each lookup;
    // a fixed probe: its index. -1 at first.
    int GetLightProbeIndex() const { return m_LightProbeIndex; }
    void SetLightProbeIndex(int index) const { m_LightProbeIndex = index; }
    // The transform whose position replaces the bounds centre in probe lookups.
    const PPtr<Transform>& GetProbeAnchorReference() const { return m_ProbeAnchor; }
    void SetProbeAnchorReference(const PPtr<Transform>& anchor) { m_ProbeAnchor = anchor; }

    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }
    bool IsTransformInfoDirty() const { return m_TransformDirty || m_BoundsDirty; }

    // Appends a node for renderer to the queue; its index.
    static int FlattenToRenderQueue(RenderNodeQueue& queue, BaseRenderer& renderer, int a, int b, int tagID);

protected:
    Vector4f m_LightmapST[kLightmapTypeCount];
    LightmapIndices m_LightmapIndices;
    uint8_t m_RendererType;
    uint8_t m_CastShadows = kShadowCastingOn;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    int m_ReflectionProbeUsage = 0;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    // Filled by UpdateTransformInfo.
    TransformInfo m_TransformInfo;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    // Sorting layer value + 32768 high, sorting order + 32768 low.
    uint32_t m_SortingKey = 0x80008000u;
    int m_UseLightProbes = 0;
    int m_Reserved = -1;
    PPtr<Transform> m_ProbeAnchor;
    mutable int m_LightProbeIndex = -1;
};
