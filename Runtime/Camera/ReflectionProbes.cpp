/*
 * Keeps the list of reflection probes, turns them into lookup arrays for sampling, and queues and
 * runs the rendering of the realtime ones. A probe marks itself dirty or calls ScheduleRender;
 * both lead to the manager's Schedule, which fills an immediate queue of full renders and a
 * time-sliced queue of smaller steps. Update adds the automatic refreshes, rebuilds the arrays,
 * then runs the immediate queue whole but a single time-sliced job. m_RuntimeIndex ties a probe to
 * its array slot, with -1 for none. RemoveProbe must come before a probe dies, as the list and the
 * queues hold raw pointers.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

ORVANE_IMPLEMENT_OBJECT(ReflectionProbe, false)

namespace
{
// Created by the first GetReflectionProbes call and null again after CleanupClass. Teardown paths
// use GetReflectionProbesPtr, which does not create, so a late probe cannot bring the manager
// back.
ReflectionProbes* s_ReflectionProbes = nullptr;

Transform* TransformOf(const ReflectionProbe& probe)
{
    Orvane::GameObject* go = probe.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TextureID IDOf(Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}

TextureID OrBlackCube(TextureID id)
{
    return id.m_ID != 0 ? id : builtintex::GetBlackCubeTextureID();
}

TextureID OrBlack2D(TextureID id)
{
    return id.m_ID != 0 ? id : builtintex::GetBlackTextureID();
}

// A cube render texture is made only with power-of-two sides the device takes: any other
// resolution would fail at every render and leave the probe black. The nearest power of two,
// at least 2 and at most the device's cube limit.
int UsableProbeResolution(int resolution)
{
    // Comparing with half the device's maximum finds the largest power of two that fits, without
    // overflow: 4096 gives 4096, and 5000 gives 4096 too.
    int limit = 2;
    while (limit <= GetGraphicsCaps().maxCubeMapSize / 2)
        limit *= 2;
    if (resolution >= limit)
        return limit;
    if (resolution <= 2) // a stored value may be anything, INT_MIN included
        return 2;
    int lower = 2;
    while (lower * 2 <= resolution)
        lower *= 2;
    // Ties go up: for 96, lower is 64 and both distances are 32, so the result is 128. 90 is 26
    // above 64 and 38 below 128 and gives 64.
    return resolution - lower >= lower * 2 - resolution && lower * 2 <= limit ? lower * 2 : lower;
}
} // namespace

void ReflectionProbe::ApplyUsableResolution(int requested)
{
    m_Resolution = UsableProbeResolution(requested);
    // The rounded value is stored in any case, but the warning comes once per probe object, so a
    // script setting 100 each frame gets 128 and one message.
    if (m_Resolution == requested || m_ResolutionLogged)
        return;
    m_ResolutionLogged = true;
    DebugStringToFile(Format("Reflection probe resolution %d is not a power of two the device renders cubes at; "
                             "using %d.",
                             requested, m_Resolution)
                          .c_str(),
                      0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
}

void RegisterClass_ReflectionProbe()
{
    RegisterInitializeClassCallback(ReflectionProbe::kClassID, &ReflectionProbe::RegisterClass,
                                    &ReflectionProbes::InitializeClass, nullptr, &ReflectionProbes::CleanupClass);
}

int GetReflectionProbeFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Vector4f GetTextureDecodeValues(Texture* texture, float intensity)
{
    if (texture == nullptr)
        return GetTextureDecodeValues(0, 0);
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? texture->GetStoredColorSpace() : 0;
    return GetTextureDecodeValuesWithIntensity(texture->GetUsageMode(), colorSpace, intensity);
}

// ---- The component ----

ReflectionProbe::ReflectionProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    ReflectionProbe::Reset();
}

// The renderer goes back to the pool through its flag and is not deleted, as the manager owns it.
// A manager destroyed earlier has set m_Renderer to null in its listed probes.
ReflectionProbe::~ReflectionProbe()
{
    // Never left behind in the manager, however the object goes.
    // By address: a dying object no longer resolves by its instance ID.
    if (ReflectionProbes* manager = GetReflectionProbesPtr(); manager != nullptr && manager->IsRegistered(*this))
        manager->RemoveProbe(*this);
    // The realtime texture went with RemoveFromManager; an object model torn down all at once
    // deletes it by itself.
    if (m_Renderer != nullptr)
        m_Renderer->available = true;
}

void ReflectionProbe::Reset()
{
    Super::Reset();
    m_Type = kReflectionProbeTypeCube;
    m_Mode = kReflectionProbeModeBaked;
    m_RefreshMode = kReflectionProbeRefreshOnAwake;
    m_TimeSlicingMode = kReflectionProbeTimeSlicingAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask = BitField(0xFFFFFFFFu);
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(0.19215687f, 0.3019608f, 0.4745098f, 0.0f);
    m_BakedTexture = PPtr<Texture>();
    m_CustomBakedTexture = PPtr<Texture>();
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_LastScheduledFrame = -1;
}

// Order matters: the finite tests run first, then the lower bounds, and near is clamped before far
// because far is measured from it.
void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    // Non-finite numbers from a file would poison every box, volume and matrix.
    if (!Finite(m_BoxSize))
        m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    if (!Finite(m_BoxOffset))
        m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    if (!std::isfinite(m_NearClip))
        m_NearClip = 0.3f;
    if (!std::isfinite(m_FarClip))
        m_FarClip = 1000.0f;
    if (!std::isfinite(m_ShadowDistance))
        m_ShadowDistance = 100.0f;
    if (!std::isfinite(m_IntensityMultiplier))
        m_IntensityMultiplier = 1.0f;
    if (!std::isfinite(m_BlendDistance))
        m_BlendDistance = 1.0f;

    ApplyUsableResolution(m_Resolution);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = m_NearClip > 0.01f ? m_NearClip : 0.01f;
    m_ShadowDistance = m_ShadowDistance > 0.0f ? m_ShadowDistance : 0.0f;
    // Far from zero the step vanishes in float: the next value up keeps the planes apart.
    const float minFar =
        std::max(m_NearClip + 0.00001f, std::nextafter(m_NearClip, std::numeric_limits<float>::infinity()));
    // For near 0.3 the 0.00001 step decides. At near 1000 neighbouring floats are about 0.00006
    // apart, so adding 0.00001 changes nothing and nextafter supplies the larger value.
    m_FarClip = m_FarClip > minFar ? m_FarClip : minFar;
    m_IntensityMultiplier = m_IntensityMultiplier >= 0.0f ? m_IntensityMultiplier : 0.0f;
    m_BlendDistance = m_BlendDistance >= 0.0f ? m_BlendDistance : 0.0f;
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // This queues a render only if the probe is already registered; otherwise AddToManager marks
    // it again after registering it.
    if (m_RefreshMode != kReflectionProbeRefreshViaScripting)
        SetProbeDirty();
    if (m_Mode == kReflectionProbeModeRealtime && m_HDR && IsGfxDevice() &&
        !GetGraphicsCaps().supportsRenderTextureFormat[GetGfxDevice().GetDefaultHDRRTFormat()])
    {
        WarningString("HDR Render Texture not supported, disabling HDR on reflection probe.");
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    // Registration comes first because SetProbeDirty queues nothing for a probe outside the list.
    GetReflectionProbes().AddProbe(*this);
    SetProbeDirty();
}

void ReflectionProbe::RemoveFromManager()
{
    // Removal sets m_RuntimeIndex to -1, so the clearing that follows leaves the lookup arrays
    // alone.
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->RemoveProbe(PPtr<ReflectionProbe>(this));
    ClearRenderTextures();
}

void ReflectionProbe::ClearRenderTextures()
{
    if (RenderTexture* texture = m_RealtimeTexture)
        DestroySingleObject(texture);
    m_RealtimeTexture = PPtr<RenderTexture>();
    if (m_Renderer != nullptr)
    {
        m_Renderer->available = true;
        m_Renderer = nullptr;
    }
    // Must be cleared before GetTexture below: a realtime probe then answers with the black cube,
    // and its slot no longer carries the ID of the destroyed texture.
    m_HasRealtimeTexture = false;
    if (m_RuntimeIndex != -1)
        if (ReflectionProbes* manager = GetReflectionProbesPtr())
            manager->ForceProbeToUseTexture(*this, GetTexture());
}

Texture* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kReflectionProbeModeBaked:
        return m_BakedTexture;
    case kReflectionProbeModeCustom:
        return m_CustomBakedTexture;
    case kReflectionProbeModeRealtime:
        // Both conditions count: until m_HasRealtimeTexture is set, the texture is held back and
        // black is returned in its place.
        if (RenderTexture* texture = m_RealtimeTexture; texture != nullptr && m_HasRealtimeTexture)
            return texture;
        return builtintex::GetBlackCube();
    default:
        char text[64];
        std::snprintf(text, sizeof(text), "Unknown probe mode: %d", m_Mode);
        ErrorString(text);
        return nullptr;
    }
}

Vector4f ReflectionProbe::CalculateHDRDecodeValues() const
{
    return GetTextureDecodeValues(GetTexture(), m_IntensityMultiplier);
}

Vector3f ReflectionProbe::GetGlobalExtents() const
{
    // Half the size, made positive, since a negative size is not corrected at load: (-10, 4, 2)
    // gives (5, 2, 1).
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

Vector3f ReflectionProbe::GetWorldPosition() const
{
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f ReflectionProbe::GetGlobalCenter() const
{
    // The offset is added along the world axes; the transform's rotation and scale do not affect
    // the box.
    return GetWorldPosition() + m_BoxOffset;
}

AABB ReflectionProbe::GetGlobalAABB() const
{
    return AABB(GetGlobalCenter(), GetGlobalExtents());
}

void ReflectionProbe::SetMode(int mode)
{
    if (mode == m_Mode)
        return;
    m_Mode = mode;
    SetProbeDirty();
}

void ReflectionProbe::SetRefreshMode(int mode)
{
    if (mode == m_RefreshMode)
        return;
    m_RefreshMode = mode;
    SetProbeDirty();
}

void ReflectionProbe::SetTimeSlicingMode(int mode)
{
    m_TimeSlicingMode = mode;
}

void ReflectionProbe::SetResolution(int resolution)
{
    ApplyUsableResolution(resolution);
}

void ReflectionProbe::SetBakedTexture(PPtr<Texture> texture)
{
    if (texture == m_BakedTexture)
        return;
    m_BakedTexture = texture;
    SetProbeDirty();
    // Refreshes the lookup slot at once instead of at the next Update. An index of -1 makes the
    // call return without effect.
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->UpdateProbe(*this, m_RuntimeIndex);
}

void ReflectionProbe::SetCustomBakedTexture(PPtr<Texture> texture)
{
    if (texture == m_CustomBakedTexture)
        return;
    m_CustomBakedTexture = texture;
    SetProbeDirty();
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->UpdateProbe(*this, m_RuntimeIndex);
}

void ReflectionProbe::SetProbeDirty()
{
    m_Dirty = true;
    if (m_Mode != kReflectionProbeModeRealtime)
        return;
    // 0x3F has bits 0 to 5 set, one for each cube face. Schedule drops the request when a full
    // render of this probe is already waiting, so repeated calls cost little.
    if (ReflectionProbes* manager = GetReflectionProbesPtr(); manager != nullptr && manager->IsRegistered(*this))
        manager->Schedule(ReflectionProbeJob::kFullRender, *this, 0x3F);
}

int ReflectionProbe::ScheduleRender(int timeSlicingMode, PPtr<RenderTexture> target, bool force)
{
    // A render in progress is not restarted unless forced; the caller gets the frame number of the
    // earlier request. This is what keeps the every-frame refresh from filling the queue faster
    // than it drains.
    if (m_RenderPending && !force)
        return m_LastScheduledFrame;
    m_RenderPending = false;
    // A held renderer goes back first: clearing it alone would leak a pair of textures per
    // forced render.
    if (m_Renderer != nullptr)
        m_Renderer->available = true;
    m_Renderer = nullptr;
    m_TargetTexture = target;
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (timeSlicingMode == kReflectionProbeTimeSlicingNone)
    {
        SetProbeDirty();
    }
    else if (manager != nullptr)
    {
        // Individual faces make 6 render jobs with masks 1, 2, 4, 8, 16 and 32, and with the two
        // below 8 jobs in all; otherwise there are 3. One runs per Update and the queue is shared,
        // so two probes split by face need 16 updates.
        if (timeSlicingMode == kReflectionProbeTimeSlicingIndividualFaces)
            for (int face = 0; face < 6; ++face)
                manager->Schedule(ReflectionProbeJob::kRenderFaces, *this, 1 << face);
        else
            manager->Schedule(ReflectionProbeJob::kRenderFaces, *this, 0x3F);
        // The queue runs in order, so blurring sees finished faces and presenting comes last.
        manager->Schedule(ReflectionProbeJob::kBlurFaces, *this, 0x3F);
        manager->Schedule(ReflectionProbeJob::kBlurMipsAndPresent, *this, 0x3F);
        m_RenderPending = true;
    }
    m_LastScheduledFrame = GetReflectionProbeFrameCount();
    return m_LastScheduledFrame;
}

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_RefreshMode, "m_RefreshMode");
        transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
        transfer.Transfer(m_Importance, "m_Importance");
        transfer.Transfer(m_BoxSize, "m_BoxSize");
        transfer.Transfer(m_BoxOffset, "m_BoxOffset");
        transfer.Transfer(m_NearClip, "m_NearClip");
        transfer.Transfer(m_FarClip, "m_FarClip");
        transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
        transfer.Transfer(m_CullingMask, "m_CullingMask");
        transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
        transfer.Transfer(m_BlendDistance, "m_BlendDistance");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_BoxProjection, "m_BoxProjection");
        transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
        transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
        transfer.Align();
    }
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Applied after the reads, on the value just loaded; version 1 and below is converted, version
    // 2 is taken as it is.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Older data stored the intensity in linear terms.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)

// ---- Jobs ----

bool ReflectionProbeJob::Run() const
{
    ReflectionProbes& manager = GetReflectionProbes();
    switch (type)
    {
    case kRenderFaces:
        manager.RenderProbeFaces(*probe, faceMask);
        break;
    case kBlurFaces:
        manager.BlurProbeFaces(*probe, 0x3F);
        break;
    case kBlurMipsAndPresent:
        manager.BlurMipmapLevelsFrom(*probe, 2);
        manager.PresentProbe(*probe);
        break;
    case kFullRender:
    {
        // Each bounce runs the whole chain and presents before the next one renders, so a later
        // bounce can reflect what the earlier one produced. With 3 bounces that is three renders
        // in one job; without render settings a single pass runs.
        const RenderSettings* settings = GetRenderSettingsPtr();
        const int bounces = settings != nullptr ? settings->GetReflectionBounces() : 1;
        for (int i = 0; i < bounces; ++i)
        {
            manager.RenderProbeFaces(*probe, 0x3F);
            manager.BlurProbeFaces(*probe, 0x3F);
            manager.BlurMipmapLevelsFrom(*probe, 2);
            manager.PresentProbe(*probe);
        }
        break;
    }
    }
    return true;
}

// ---- The manager ----

ReflectionProbes& GetReflectionProbes()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = new ReflectionProbes();
    return *s_ReflectionProbes;
}

ReflectionProbes* GetReflectionProbesPtr()
{
    return s_ReflectionProbes;
}

void ReflectionProbes::InitializeClass()
{
    GetReflectionProbes();
}

void ReflectionProbes::ResetForTests()
{
    if (s_ReflectionProbes == nullptr)
        return;
    // A copy, because RemoveProbe reorders and shrinks the manager's own list. The probes survive
    // but are not entered in the new manager; their AddToManager has to run again for that.
    const std::vector<ReflectionProbe*> probes = s_ReflectionProbes->m_Probes;
    for (ReflectionProbe* probe : probes)
        probe->ClearRenderTextures();
    for (ReflectionProbe* probe : probes)
        s_ReflectionProbes->RemoveProbe(*probe);
    CleanupClass();
    InitializeClass();
}

void ReflectionProbes::CleanupClass()
{
    delete s_ReflectionProbes;
    s_ReflectionProbes = nullptr;
}

ReflectionProbes::ReflectionProbes()
{
    m_DefaultSample = GenerateDefaultSample();
}

ReflectionProbes::~ReflectionProbes()
{
    // Listed probes are cut loose before the pool goes: a probe that outlives the manager would
    // otherwise set the flag of a deleted renderer in its destructor.
    for (ReflectionProbe* probe : m_Probes)
    {
        probe->m_RuntimeIndex = -1;
        probe->m_Renderer = nullptr;
    }
    for (ProbeRenderer* renderer : m_Renderers)
        DestroyProbeRenderer(renderer);
    if (Camera* camera = m_Camera)
        if (Orvane::GameObject* go = camera->GetGameObjectPtr())
            DestroyObjectHighLevel(go);
}

// Scheduling first lets a new request start in the same Update. The arrays are rebuilt before the
// jobs so that what is rendered into a probe can sample this frame's boxes and positions.
void ReflectionProbes::Update()
{
    ScheduleAutomaticRefresh();
    UpdateSampleData();
    UpdateRealtimeReflectionProbesTimesliced();
}

void ReflectionProbes::ScheduleAutomaticRefresh()
{
    // Scheduling appends no probe, so the walk sees a stable list.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->m_RefreshMode == kReflectionProbeRefreshEveryFrame && probe->m_Mode == kReflectionProbeModeRealtime)
            probe->ScheduleRender(probe->m_TimeSlicingMode, PPtr<RenderTexture>(), false);
}

void ReflectionProbes::UpdateSampleData()
{
    const size_t count = m_Probes.size();
    m_LookupData.boxes.clear();
    m_LookupData.cubes.clear();
    m_LookupData.planes.clear();
    m_LookupData.quads.clear();
    m_LookupData.boxes.reserve(count);
    m_LookupData.cubes.reserve(count);
    m_LookupData.planes.reserve(count);
    m_LookupData.quads.reserve(count);
    m_DefaultSample = GenerateDefaultSample();
    for (ReflectionProbe* probe : m_Probes)
    {
        // Cards and cubes are counted separately, and planes/quads and boxes/cubes grow in pairs
        // so that one index serves both arrays. A list of cube, card, cube gets 0, 0, 1. The slot
        // has to exist before UpdateProbe, which writes to existing slots and adds none.
        int index = 0;
        if (probe->m_Type == kReflectionProbeTypeCard)
        {
            index = static_cast<int>(m_LookupData.planes.size());
            m_LookupData.planes.emplace_back();
            m_LookupData.quads.emplace_back();
        }
        else if (probe->m_Type == kReflectionProbeTypeCube)
        {
            index = static_cast<int>(m_LookupData.boxes.size());
            m_LookupData.boxes.emplace_back();
            m_LookupData.cubes.emplace_back();
        }
        UpdateProbe(*probe, index);
    }
}

void ReflectionProbes::UpdateProbe(ReflectionProbe& probe, int index)
{
    if (index == -1)
        return;
    Texture* texture = probe.GetTexture();
    const TextureID id = IDOf(texture);
    probe.m_RuntimeIndex = index;
    const size_t slot = static_cast<size_t>(index);
    const Vector4f decode = GetTextureDecodeValues(texture, probe.m_IntensityMultiplier);
    if (probe.m_Type == kReflectionProbeTypeCard)
    {
        // The index may stem from an earlier type or list, so it is checked against the array of
        // the present type.
        if (slot >= m_LookupData.planes.size())
            return;
        Transform* transform = TransformOf(probe);
        const Vector3f position = probe.GetWorldPosition();
        Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), scale(1, 1, 1);
        if (transform != nullptr)
        {
            x = transform->TransformDirection(x);
            y = transform->TransformDirection(y);
            z = transform->TransformDirection(z);
            scale = transform->GetWorldScaleLossy();
        }
        m_LookupData.planes[slot] = PlaneWithOrigin{position, z};
        TexturedQuad& quad = m_LookupData.quads[slot];
        // Dividing the unit axis by the scale makes a dot product yield quad units: at scale.x 4
        // the axis has length 0.25, and a point 2 units along it gives 0.5. The floor of 0.01
        // prevents division by zero and caps the length at 100.
        quad.uAxis = x / std::max(0.01f, scale.x);
        quad.vAxis = y / std::max(0.01f, scale.y);
        quad.texture = OrBlack2D(id);
        quad.hdrDecode = decode;
    }
    else if (probe.m_Type == kReflectionProbeTypeCube)
    {
        if (slot >= m_LookupData.boxes.size())
            return;
        m_LookupData.boxes[slot] = AABB(probe.GetGlobalCenter(), probe.GetGlobalExtents());
        ReflectionProbeCubeInfo& info = m_LookupData.cubes[slot];
        info.texture = OrBlackCube(id);
        info.hdrDecode = decode;
        info.position = probe.GetWorldPosition();
        info.boxProjection = probe.m_BoxProjection ? 1.0f : 0.0f;
        info.importance = probe.m_Importance;
    }
}

void ReflectionProbes::ForceProbeToUseTexture(ReflectionProbe& probe, Texture* texture)
{
    // An index of -1 turns into the largest size_t and fails both size tests, so a probe without a
    // slot is left alone. Texture and decode values change together, as the decode values are
    // derived from the texture.
    const size_t slot = static_cast<size_t>(probe.m_RuntimeIndex);
    const Vector4f decode = GetTextureDecodeValues(texture, probe.m_IntensityMultiplier);
    if (probe.m_Type == kReflectionProbeTypeCard && slot < m_LookupData.quads.size())
    {
        m_LookupData.quads[slot].texture = OrBlack2D(IDOf(texture));
        m_LookupData.quads[slot].hdrDecode = decode;
    }
    else if (probe.m_Type == kReflectionProbeTypeCube && slot < m_LookupData.cubes.size())
    {
        m_LookupData.cubes[slot].texture = OrBlackCube(IDOf(texture));
        m_LookupData.cubes[slot].hdrDecode = decode;
    }
}

void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    if (!IsRegistered(probe))
        m_Probes.push_back(&probe);
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    // Compares addresses and does not look into the probe, so it also works from a destructor. The
    // search is linear in the number of probes.
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

void ReflectionProbes::RemoveProbe(PPtr<ReflectionProbe> reference)
{
    if (ReflectionProbe* probe = reference)
        RemoveProbe(*probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& removed)
{
    ReflectionProbe* probe = &removed;
    probe->m_RuntimeIndex = -1;
    auto at = std::find(m_Probes.begin(), m_Probes.end(), probe);
    // The last entry fills the gap, so the order changes: A, B, C, D without B is A, D, C. The
    // lookup arrays are left as they are, so the other probes' indices hold until the next
    // rebuild.
    if (at != m_Probes.end())
    {
        *at = m_Probes.back();
        m_Probes.pop_back();
    }
    auto ofProbe = [probe](const ReflectionProbeJob& job) { return job.probe == probe; };
    // Jobs hold raw pointers, and the time-sliced ones run without another registration test, so
    // both queues have to be purged here.
    m_ImmediateJobs.erase(std::remove_if(m_ImmediateJobs.begin(), m_ImmediateJobs.end(), ofProbe),
                          m_ImmediateJobs.end());
    m_TimeSlicedJobs.erase(std::remove_if(m_TimeSlicedJobs.begin(), m_TimeSlicedJobs.end(), ofProbe),
                           m_TimeSlicedJobs.end());
}

void ReflectionProbes::Schedule(ReflectionProbeJob::JobType type, ReflectionProbe& probe, int faceMask)
{
    if (!IsRegistered(probe))
        return;
    ReflectionProbeJob job;
    job.probe = &probe;
    job.faceMask = faceMask;
    job.type = type;
    if (type != ReflectionProbeJob::kFullRender)
    {
        // Time-sliced jobs are queued without looking for duplicates, because one render consists
        // of several for the same probe. ScheduleRender sets m_RenderPending for them.
        m_TimeSlicedJobs.push_back(job);
        return;
    }
    // One full render per probe is enough: it runs with the probe's state at the time it starts,
    // not when it was asked for.
    for (const ReflectionProbeJob& queued : m_ImmediateJobs)
        if (queued.probe == &probe && queued.type == ReflectionProbeJob::kFullRender)
            return;
    probe.m_RenderPending = true;
    m_ImmediateJobs.push_back(job);
}

bool ReflectionProbes::UpdateRealtimeReflectionProbesTimesliced()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    m_RealtimeProbesEnabled = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    // Jobs stay queued while the quality level has realtime probes off, and they run once it is
    // switched on again.
    if (m_RealtimeProbesEnabled == 0)
        return false;
    bool presented = false;
    // A job may unregister its probe (a script reacting to the render): run from a copy.
    std::vector<ReflectionProbeJob> immediate;
    // The swap also leaves the member queue empty: a full render requested during a job waits for
    // the next call and cannot extend this loop.
    immediate.swap(m_ImmediateJobs);
    for (const ReflectionProbeJob& job : immediate)
    {
        // RemoveProbe cannot reach this local copy, hence the test before each job.
        if (!IsRegistered(*job.probe))
            continue;
        job.Run();
        presented |= job.type == ReflectionProbeJob::kBlurMipsAndPresent;
    }
    if (!m_TimeSlicedJobs.empty())
    {
        // Copied and popped before running, since the job may remove its probe and so erase
        // entries from this very queue.
        const ReflectionProbeJob job = m_TimeSlicedJobs.front();
        m_TimeSlicedJobs.pop_front();
        job.Run();
        presented |= job.type == ReflectionProbeJob::kBlurMipsAndPresent;
    }
    return presented;
}

Texture* ReflectionProbes::GetDefaultTexture() const
{
    if (Texture* texture = m_DefaultTexture)
        return texture;
    return builtintex::GetBlackCube();
}

void ReflectionProbes::SetDefaultTexture(PPtr<Texture> texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
    UpdateSampleData();
}

Vector4f ReflectionProbes::CalculateHDRDecodeValuesForDefaultTexture() const
{
    return GetTextureDecodeValues(GetDefaultTexture(), m_DefaultIntensity);
}

ReflectionSample ReflectionProbes::GenerateDefaultSample() const
{
    ReflectionSample sample;
    const float inf = std::numeric_limits<float>::infinity();
    Texture* texture = m_DefaultTexture;
    const TextureID id = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackCubeTextureID();
    const Vector4f decode = CalculateHDRDecodeValuesForDefaultTexture();
    for (ReflectionSample::Probe& probe : sample.probes)
    {
        // An infinite box around the origin contains any finite position, so the default has no
        // edge. The entries all get the same values, so the result does not depend on which one is
        // read.
        probe.box = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
        probe.texture = id;
        probe.hdrDecode = decode;
        probe.position = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    sample.blend = 0.0f;
    return sample;
}
