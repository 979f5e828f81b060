/*
 * Holds a camera's settings, loads and repairs them, and derives its pixel rectangle, aspect,
 * stereo state and rendering path. Setters that affect the view or projection mostly store the
 * value and mark cached matrices dirty, leaving the recalculation for later. While the aspect is
 * implicit, a change of viewport, display or window size works it out again from the pixel
 * rectangle, which in turn depends on the current target. The camera is drawn through the render
 * manager, which it joins in AddToManager and leaves in RemoveFromManager or on destruction.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Shadows.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Camera, false)

namespace
{
constexpr float kDefaultFieldOfView = 60.0f;

// The receiver arrives as void*. The handler is registered under the class ID of Camera, which is
// what makes the cast valid.
void CameraTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

// A non-finite value from a file becomes the default; finite values are left to the range
// repairs below.
void ReplaceNonFinite(float& value, float fallback)
{
    // NaN has to be caught here: it compares false with everything, so the range checks in
    // CheckConsistency would let it through.
    if (!std::isfinite(value))
        value = fallback;
}
} // namespace

// Reset repeats many of these starting values, so a changed default has to be changed in both
// places.
Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ClearFlags(kCameraClearSkybox),
      m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f),
      m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f), m_NearClip(0.3f), m_FarClip(1000.0f),
      m_FieldOfView(kDefaultFieldOfView), m_Orthographic(false), m_OrthographicSize(5.0f), m_Depth(0.0f),
      m_CullingMask(~0u), m_RenderingPath(kRenderPathUsePlayerSettings), m_TargetDisplay(0), m_TargetEye(3),
      m_HDR(false), m_OcclusionCulling(true), m_StereoConvergence(10.0f), m_StereoSeparation(0.022f),
      m_StereoMirrorMode(false), m_Velocity(0.0f, 0.0f, 0.0f), m_LastPosition(0.0f, 0.0f, 0.0f)
{
    // The camera owns the loop and the shadow map cache; both are given back in the destructor.
    m_RenderLoop = CreateRenderLoop(*this);
    m_ShadowMapCache = CreateShadowMapCache();
}

Camera::~Camera()
{
    // The managers are fetched as pointers and tested, so a camera can also be destroyed when they
    // do not exist.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    // A later camera at this address must not inherit these flare visibilities.
    if (FlareManager* flares = GetFlareManagerPtr())
        flares->RemoveCamera(*this);
    m_IntermediateRenderers.Clear(0);
    DeleteRenderLoop(m_RenderLoop);
    CleanupDepthTextures();
    ClearShadowMapCache(m_ShadowMapCache);
    DestroyShadowMapCache(m_ShadowMapCache);
}

void Camera::AddImageFilter(const ImageFilters::ImageFilter& filter)
{
    // Filters are held by the render loop, not by the camera, so they last only as long as the
    // loop does.
    GetRenderLoopImageFilters(*m_RenderLoop).AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilters::ImageFilter& filter)
{
    GetRenderLoopImageFilters(*m_RenderLoop).RemoveImageFilter(filter);
}

void Camera::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &CameraTransformChanged,
                                               MessageIdentifier::kInt);
    // Lets data that stores the flag under the first name load into the field called by the
    // second.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    keywords::Create("SOFTPARTICLES_ON");
    keywords::Create("ORVANE_HDR_ON");
    keywords::Create("ORVANE_COLORSPACE_GAMMA");
}

// Moving the camera changes where it looks from but not its lens, so the projection matrix stays
// valid. World-to-clip contains the view and has to follow.
void Camera::OnTransformChanged()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---- Serialised form ----

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    // These strings are the field names in the saved form, spaces included. A new name needs a
    // conversion like the one registered in InitializeClass for existing data to keep its value.
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the one-byte flag so that the float behind it starts at an aligned offset. The
    // two flags further down are padded for the same reason.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Camera)

// ---- Life cycle ----

void Camera::Reset()
{
    Super::Reset();
    // The target, the culling mask, occlusion culling and the stereo settings stay.
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = kDefaultFieldOfView;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    MarkMatricesDirty(true, true, true);
}

// The order matters: non-finite values are replaced first, then the near plane is corrected, and
// the far plane last because its limit depends on the near one.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    ReplaceNonFinite(m_NearClip, 0.3f);
    ReplaceNonFinite(m_FarClip, 1000.0f);
    ReplaceNonFinite(m_FieldOfView, kDefaultFieldOfView);
    ReplaceNonFinite(m_OrthographicSize, 5.0f);
    ReplaceNonFinite(m_Depth, 0.0f);
    Rectf& viewport = m_NormalizedViewPortRect;
    // One bad component discards the whole rectangle, since the other three mean little without
    // it.
    if (!std::isfinite(viewport.x) || !std::isfinite(viewport.y) || !std::isfinite(viewport.width) ||
        !std::isfinite(viewport.height))
        viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_RenderingPath = std::clamp(m_RenderingPath, static_cast<int>(kRenderPathUsePlayerSettings),
                                 static_cast<int>(kRenderPathDeferred));
    // Only a perspective projection needs a near plane in front of the camera. An orthographic
    // camera keeps zero or negative values, which IsValidToRender accepts too.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // A perspective camera loaded with near 0.001 and far 0 ends up with 0.01 and 0.02, so the
    // depth range is not empty.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Removing and adding again is the step SetDepth also uses to make the manager take up a
    // changed depth.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
    // Loading may have replaced any of the settings, so none of the cached matrices can be kept.
    MarkMatricesDirty(true, true, true);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::MainThreadCleanup()
{
    // Tests the pointer instead of calling GetRenderEvents, which would create a context just to
    // empty it.
    if (m_RenderEvents)
        m_RenderEvents->RemoveAllCommandBuffers();
    if (RenderTexture* target = m_TargetTexture)
        target->Release();
    CleanupAfterRendering(nullptr);
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    LODGroupManager::CollectAllLODGroupManagers(*this, managers, false);
    for (LODGroupManager* manager : managers)
        if (manager != nullptr)
            manager->DestroyCameraLODData(this);
    // The base class comes last, after the camera has let go of its own resources.
    Super::MainThreadCleanup();
}

RenderEventsContext& Camera::GetRenderEvents()
{
    // Created on first use, so a camera without command buffers carries no context.
    if (!m_RenderEvents)
        m_RenderEvents = std::make_unique<RenderEventsContext>(kCameraRenderEventCount);
    return *m_RenderEvents;
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Position and velocity start afresh, so movement made while the camera was out of the manager
    // is not counted. Without a transform the last position stays as it was.
    if (Orvane::GameObject* go = GetGameObjectPtr(); go != nullptr && go->QueryComponentTransform() != nullptr)
        m_LastPosition = go->GetComponentTransform().GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Displays count from 0: with two of them, 0 and 1 are usable and a target of 2 switches the
    // camera off.
    if (m_TargetDisplay >= GetCameraDisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

// ---- Parameters ----

void Camera::MarkMatricesDirty(bool worldToCamera, bool projection, bool worldToClip)
{
    // Passing false leaves a flag as it is and never clears it, so a pending recalculation cannot
    // be lost.
    m_DirtyWorldToCameraMatrix = m_DirtyWorldToCameraMatrix || worldToCamera;
    m_DirtyProjectionMatrix = m_DirtyProjectionMatrix || projection;
    m_DirtyWorldToClipMatrix = m_DirtyWorldToClipMatrix || worldToClip;
}

void Camera::SetNear(float value)
{
    // Stored as given, with no range repair; IsValidToRender later judges whether the planes can
    // be used.
    m_NearClip = value;
    MarkMatricesDirty(false, true, true);
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkMatricesDirty(false, true, true);
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkMatricesDirty(false, true, true);
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkMatricesDirty(false, true, true);
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    // From here on GetFov ignores the VR device's angle, until ResetFieldOfView makes the angle
    // implicit again.
    m_ImplicitFieldOfView = false;
    MarkMatricesDirty(false, true, true);
}

void Camera::ResetFieldOfView()
{
    // The cached projection keeps the old angle until something else marks it dirty.
    m_ImplicitFieldOfView = true;
    m_FieldOfView = kDefaultFieldOfView;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkMatricesDirty(false, true, true);
}

void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    // A full 1920 by 1080 target gives about 1.78, and a viewport covering its left half gives 960
    // / 1080, about 0.89. With no height the aspect is 1, which avoids dividing by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkMatricesDirty(false, true, true);
    m_ImplicitAspect = true;
}

bool Camera::IsVROverriding() const
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->GetEnabled() && GetStereoEnabled() && IsWorldPlaying() && m_CameraType == 1;
}

float Camera::GetAspect() const
{
    if (m_ImplicitAspect && IsVROverriding())
    {
        // The device needs no null test because IsVROverriding has just made one.
        IVRDevice* device = GetIVRDevice();
        if (device->GetOverrideAspect())
            return device->GetAspect();
    }
    return m_Aspect;
}

float Camera::GetFov() const
{
    if (m_ImplicitFieldOfView && IsVROverriding())
    {
        IVRDevice* device = GetIVRDevice();
        // Unlike GetAspect, this stores the device's value, so the angle remains in m_FieldOfView
        // after the override ends.
        if (device->GetOverrideFieldOfView())
            m_FieldOfView = device->GetFieldOfView();
    }
    return m_FieldOfView;
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    Orvane::GameObject* go = GetGameObjectPtr();
    // A camera that is inactive or disabled only keeps the number. For a registered one, joining
    // again also resets the velocity and, if implicit, the aspect.
    if (go != nullptr && go->IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetTargetDisplay(int display)
{
    m_TargetDisplay = display;
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::GetStereoEnabled() const
{
    IVRDevice* device = GetIVRDevice();
    const bool vr = device != nullptr && device->GetActive() && m_TargetEye != 0;
    // Comes before the VR answer: a camera drawing into a texture counts as mono even with an
    // active device, unless a stereo render is under way.
    if (GetTargetTexture() != nullptr && !m_IsRenderingStereo)
        return false;
    if (vr)
        return true;
    // Reached without VR or with a target eye of 0, so a stereoscopic screen can still make the
    // answer true.
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

// Resolves the requested path to one that can be used now. The two paths that need extra device
// support fall back to forward when a condition fails; others are returned unchecked.
RenderingPath Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    if (path != kRenderPathPrePass && path != kRenderPathDeferred)
        return static_cast<RenderingPath>(path);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kRenderPathPrePass ? caps.renderingPath2Available : caps.renderingPath3Available;
    if (!supported)
        return kRenderPathForward;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // An ordinary centred perspective projection has zeros at (2, 0) and (2, 1), so a custom
    // matrix with a value in either place falls back to forward.
    if (m_Orthographic || !caps.hasRenderToTexture || projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return kRenderPathForward;
    return static_cast<RenderingPath>(path);
}

std::vector<std::string> Camera::GetHDRWarnings() const
{
    std::vector<std::string> warnings;
    const GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat hdrFormat = device.GetDefaultHDRRTFormat();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The list is tested for entries before GetCurrent is asked for one.
    const bool antiAliased =
        quality != nullptr && !quality->GetQualitySettings().empty() && quality->GetCurrent().antiAliasing > 0;
    // Uses the resolved path, not the setting. A camera set to deferred that falls back to forward
    // gets this warning and not the deferred one.
    if (antiAliased && CalculateRenderingPath() == kRenderPathForward)
        warnings.emplace_back("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
                              "camera will render without HDR buffers. Disable Antialiasing in the Quality settings "
                              "if you want to use HDR.");
    if (!GetGraphicsCaps().supportsRenderTextureFormat[hdrFormat])
        warnings.emplace_back("HDR RenderTexture format is not supported on this platform. This camera will render "
                              "without HDR buffers.");
    if (CalculateRenderingPath() == kRenderPathDeferred)
        warnings.emplace_back("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, "
                              "which are not available on this platform. This camera will render without HDR "
                              "buffers.");
    return warnings;
}

// ---- Rectangles ----

void Camera::TargetSize(float& width, float& height) const
{
    // The first source that exists decides: target texture, then colour buffer, then a secondary
    // display, then the main screen.
    if (RenderTexture* texture = GetTargetTexture())
    {
        width = static_cast<float>(texture->GetWidth());
        height = static_cast<float>(texture->GetHeight());
        return;
    }
    if (const RenderSurfaceBase* surface = m_TargetColorBuffer[0])
    {
        width = static_cast<float>(static_cast<unsigned>(surface->width));
        height = static_cast<float>(static_cast<unsigned>(surface->height));
        return;
    }
    if (m_TargetDisplay != 0)
    {
        int displayWidth = 0, displayHeight = 0;
        // If the display cannot report a size, control falls through to the screen size below.
        if (GetDisplayHost().GetDisplayRenderingSize(static_cast<unsigned>(m_TargetDisplay), displayWidth,
                                                     displayHeight))
        {
            width = static_cast<float>(displayWidth);
            height = static_cast<float>(displayHeight);
            return;
        }
    }
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the size is 0 by 0. ResetAspect and SetScreenViewportRect both have
    // a branch for that.
    width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

Rectf Camera::GetCameraRect(bool) const
{
    float w = 0.0f;
    float h = 0.0f;
    TargetSize(w, h);
    const Rectf& v = m_NormalizedViewPortRect;
    const float x = v.x * w;
    const float y = v.y * h;
    // The far edges are taken before clamping, so a part outside the target is cut off and not
    // shifted inside. With x = -0.25, width 1 and a target 800 wide, the edges are -200 and 600,
    // giving x 0 and width 600.
    const float right = x + v.width * w;
    const float top = y + v.height * h;
    // Clamped into (0, 0, w, h).
    Rectf r;
    r.x = std::max(x, 0.0f);
    r.y = std::max(y, 0.0f);
    // A viewport entirely to the right of the target would give a negative width here; it becomes
    // 0.
    r.width = std::max(0.0f, std::min(right, w) - r.x);
    r.height = std::max(0.0f, std::min(top, h) - r.y);
    return r;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    float w = 0.0f;
    float h = 0.0f;
    TargetSize(w, h);
    // Turns pixels into fractions of the target: 400 of 800 is 0.5. With no target size the
    // viewport becomes empty, which IsValidToRender rejects.
    if (w > 0.0f && h > 0.0f)
        m_NormalizedViewPortRect = Rectf(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
    else
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_ImplicitAspect)
        ResetAspect();
}

RectInt Camera::GetScreenViewportRectInt() const
{
    return RectfToRectInt(GetCameraRect(true));
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // Written as a negated "greater than" so that NaN fails as well; "less or equal" would let it
    // pass.
    if (!(v.width > 1e-5f && v.height > 1e-5f))
        return false;
    // The viewport only has to overlap the target. With x = -0.5 and width 1 the right edge is
    // 0.5, so half of it is visible and it passes.
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    // A negative size is accepted; only values close to zero, which would collapse the view, are
    // refused.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// Without a camera the whole window is the answer, and without a screen manager a
// default-constructed rectangle.
Rectf GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Rectf();
    return Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}

// ---- One-frame renderers ----

void Camera::ClearIntermediateRenderers(size_t startIndex)
{
    m_IntermediateRenderers.Clear(startIndex);
}

void RegisterClass_Camera()
{
    // This only hands over the callbacks. The transform handler and name conversion from
    // InitializeClass are in place once that callback has run.
    RegisterInitializeClassCallback(Camera::kClassID, &Camera::RegisterClass, &Camera::InitializeClass, nullptr,
                                    nullptr);
}
