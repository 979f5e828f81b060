#pragma once
// Reflection probes. ReflectionProbe is the scene component: an influence box, where its
// texture comes from (baked, rendered at run time, or custom), how often and how gradually a
// realtime probe re-renders, and the camera settings of that render. ReflectionProbes is the
// process-wide manager: the registered probes, a flat lookup table the renderers' queries
// read, the default reflection where no probe applies, and the job queues that spread
// realtime renders over frames. Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/BitField.h"

#include <deque>
#include <vector>

class Camera;
class RenderTexture;
class Texture;
class Transform;
struct ProbeRenderer;

enum ReflectionProbeType : int
{
    kReflectionProbeTypeCube = 0,
    kReflectionProbeTypeCard = 1,
};

enum ReflectionProbeMode : int
{
    kReflectionProbeModeBaked = 0,
    kReflectionProbeModeRealtime = 1,
    kReflectionProbeModeCustom = 2,
};

enum ReflectionProbeRefreshMode : int
{
    kReflectionProbeRefreshOnAwake = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshViaScripting = 2,
};

enum ReflectionProbeTimeSlicingMode : int
{
    kReflectionProbeTimeSlicingAllFacesAtOnce = 0,
    kReflectionProbeTimeSlicingIndividualFaces = 1,
    kReflectionProbeTimeSlicingNone = 2,
};

class ReflectionProbe : public Behaviour
{
    ORVANE_DECLARE_OBJECT(ReflectionProbe, Behaviour, 215, "ReflectionProbe")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ReflectionProbe(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void Reset() override;
    // Resolution at least 2, clip planes apart, no negative distance, intensity or blend;
    // non-finite stored numbers take the defaults.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Destroys the realtime result, gives a held renderer back and points the lookup entry at
    // the probe's texture again.
    void ClearRenderTextures();
    // Baked, custom, or the realtime result (the black cube until one is presented).
    Texture* GetTexture() const;
    Vector4f CalculateHDRDecodeValues() const;
    Vector3f GetGlobalExtents() const;
    Vector3f GetGlobalCenter() const;
    AABB GetGlobalAABB() const;
    Vector3f GetWorldPosition() const;

    void SetMode(int mode);
    void SetRefreshMode(int mode);
    void SetTimeSlicingMode(int mode);
    // Rounded to the nearest power of two within the device's cube limit (logged once).
    void SetResolution(int resolution);
    void SetBakedTexture(PPtr<Texture> texture);
    void SetCustomBakedTexture(PPtr<Texture> texture);
    void SetProbeDirty();
    // Returns the render ID; a pending render is kept unless forced.
    int ScheduleRender(int timeSlicingMode, PPtr<RenderTexture> target, bool force);
    bool IsFinishedRendering(int renderID) const { return m_LastRenderedFrame >= renderID; }
    // Copies a finished renderer's result to the caller's target or the probe's own texture.
    void UseRendererResult(ProbeRenderer& renderer);
    void ApplyUsableResolution(int requested);

    // ---- Serialised ----
    int m_Type;
    int m_Mode;
    int m_RefreshMode;
    int m_TimeSlicingMode;
    int m_Resolution;
    int m_UpdateFrequency;
    int m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    BitField m_CullingMask;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;

    // ---- Run time ----
    bool m_RenderPending = false;
    int m_LastRenderedFrame = -9999;
    int m_LastScheduledFrame = -1;
    int m_RuntimeIndex = -1;
    bool m_Dirty = true;
    // Held by reference: the texture may be gone first when everything is torn down at once.
    PPtr<RenderTexture> m_RealtimeTexture;
    ProbeRenderer* m_Renderer = nullptr;
    bool m_ResolutionLogged = false;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_HasRealtimeTexture = false;
};

// The frame count renders are scheduled and presented in (0 without a time manager).
int GetReflectionProbeFrameCount();
// The decode vector of a texture (or of none) with an intensity folded in.
Vector4f GetTextureDecodeValues(Texture* texture, float intensity);

struct ReflectionProbeCubeInfo
{
    TextureID texture;
    Vector4f hdrDecode;
    Vector3f position;
    float boxProjection = 0.0f;
    int importance = 1;
};

struct PlaneWithOrigin
{
    Vector3f origin;
    Vector3f normal;
};

struct TexturedQuad
{
    Vector3f uAxis;
    Vector3f vAxis;
    TextureID texture;
    Vector4f hdrDecode;
};

struct ReflectionProbeJob
{
    enum JobType : int
    {
        kRenderFaces = 0,
        kBlurFaces = 1,
        kBlurMipsAndPresent = 2,
        kFullRender = 3,
    };
    ReflectionProbe* probe = nullptr;
    int faceMask = 0x3F;
    JobType type = kFullRender;
    bool Run() const;
};

// What rendering gets for one renderer: up to two probes and the weight of the first.
struct ReflectionSample
{
    struct Probe
    {
        AABB box;
        TextureID texture;
        Vector4f hdrDecode = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        // xyz the probe position, w 1 for box projection.
        Vector4f position = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    };
    Probe probes[2];
    float blend = 0.0f;
};

struct ReflectionProbeBlendInfo
{
    ReflectionProbe* probe = nullptr;
    float weight = 0.0f;
};

class ReflectionProbes
{
public:
    struct RuntimeLookupData
    {
        std::vector<AABB> boxes;
        std::vector<ReflectionProbeCubeInfo> cubes;
        std::vector<PlaneWithOrigin> planes;
        std::vector<TexturedQuad> quads;
    };

    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    static void InitializeClass();
    static void CleanupClass();
    // Tests only: every probe's realtime texture, the pool and the probe camera are destroyed
    // while the object model still holds them, and a fresh manager takes over.
    static void ResetForTests();

    // ---- Per frame ----
    // Automatic refreshes, the lookup rebuild, then the due jobs.
    void Update();
    void ScheduleAutomaticRefresh();
    void UpdateSampleData();
    void UpdateProbe(ReflectionProbe& probe, int index);
    // Replaces only the texture and decode values of the probe's lookup entry.
    void ForceProbeToUseTexture(ReflectionProbe& probe, Texture* texture);
    // Every job, immediate and time-sliced, that is due; true when one presented.
    bool UpdateRealtimeReflectionProbesTimesliced();

    // ---- Probes and jobs ----
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(PPtr<ReflectionProbe> probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsRegistered(const ReflectionProbe& probe) const;
    void Schedule(ReflectionProbeJob::JobType type, ReflectionProbe& probe, int faceMask);
    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    const std::vector<ReflectionProbeJob>& GetImmediateJobs() const { return m_ImmediateJobs; }
    const std::deque<ReflectionProbeJob>& GetTimeSlicedJobs() const { return m_TimeSlicedJobs; }
    const RuntimeLookupData& GetLookupData() const { return m_LookupData; }

    // ---- The default reflection ----
    Texture* GetDefaultTexture() const;
    void SetDefaultTexture(PPtr<Texture> texture, float intensity);
    float GetDefaultIntensity() const { return m_DefaultIntensity; }
    Vector4f CalculateHDRDecodeValuesForDefaultTexture() const;
    ReflectionSample GenerateDefaultSample() const;
    ReflectionSample GetDefaultSample() const { return m_DefaultSample; }

    // ---- Rendering (ProbeRenderer.cpp) ----
    Camera* GetCamera();
    ProbeRenderer* AcquireRenderer(const ReflectionProbe& probe);
    RenderTexture* AllocateRenderTexture(const ReflectionProbe& probe, bool withMips);
    static bool IsSmoothnessSupported();
    void RenderProbeFaces(ReflectionProbe& probe, int faceMask);
    void BlurProbeFaces(ReflectionProbe& probe, int faceMask);
    void BlurMipmapLevelsFrom(ReflectionProbe& probe, int firstLevel);
    void PresentProbe(ReflectionProbe& probe);
    const std::vector<ProbeRenderer*>& GetRenderers() const { return m_Renderers; }

    // ---- Queries (RendererProbeUtils.cpp) ----
    // The renderer's probes by anchor: the anchor's own probe, else the overlap ranking.
    void GetSample(const AABB& bounds, Transform* anchor, int usage, ReflectionSample& out) const;
    void GetSample(const AABB& rendererBounds, const AABB& lookupBox, uint32_t forcedSlot, int forcedImportance,
                   int usage, ReflectionSample& out) const;
    // The script-facing ranking of every registered probe.
    void GetClosestProbes(const AABB& bounds, Transform* anchor, int usage,
                          std::vector<ReflectionProbeBlendInfo>& result) const;

private:
    PPtr<Texture> m_DefaultTexture;
    float m_DefaultIntensity = 1.0f;
    PPtr<Camera> m_Camera;
    std::vector<ReflectionProbe*> m_Probes;
    int m_RealtimeProbesEnabled = -1;
    std::vector<ProbeRenderer*> m_Renderers;
    std::vector<ReflectionProbeJob> m_ImmediateJobs;
    std::deque<ReflectionProbeJob> m_TimeSlicedJobs;
    RuntimeLookupData m_LookupData;
    ReflectionSample m_DefaultSample;
};

ReflectionProbes& GetReflectionProbes();
// Null before InitializeClass and after CleanupClass.
ReflectionProbes* GetReflectionProbesPtr();

void RegisterClass_ReflectionProbe();
