/*
 * Holds the state and rules the VR devices share, plus the matrices of the stereo device. Setters
 * check the request, store the value and then call a protected hook, so a derived device reacts
 * only to real changes. Requests for another device or new eye textures are handed to two static
 * functions set from outside, so a device never replaces itself. Camera data comes through one
 * replaceable reader, and SetActiveCameraPreRender has to run before the stereo eye matrices are
 * read.
 */
#include "Runtime/VR/VRDevice.h"

#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VR/VRInput.h"

#include <cctype>
#include <cmath>

// The order must match VRDeviceType: names are looked up by type, and
// DetermineWhichVRDeviceIsRequested turns a name back into its index.
const char* const kVRDeviceStrings[kVRDeviceTypeCount] = {"none", "stereo", "split", "oculus", "morpheus", "hololens"};
const char* const kVRDeviceUnknown = "unknown";

// Null until set; requests made before that are silently dropped.
void (*VRDevice::s_RecreateDevice)(VRDeviceType type) = nullptr;
void (*VRDevice::s_RecreateEyeTextures)() = nullptr;

namespace
{
constexpr const char* kVRNotSupported =
    "Virtual Reality is not supported in this project. Enable Virtual Reality Supported in Player Settings.";

// Missing settings count as no support.
bool VirtualRealitySupported()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetVirtualRealitySupported();
}

std::optional<VRCameraFacts> ReadEngineCamera(const Camera* cameraPointer)
{
    if (cameraPointer == nullptr)
        return std::nullopt;
    const Camera& camera = *cameraPointer;
    // Fields not set below keep the struct's defaults, such as a stereo separation of 0.022.
    VRCameraFacts facts;
    facts.projection = camera.GetProjectionMatrix();
    facts.worldToCamera = camera.GetWorldToCameraMatrix();
    facts.fieldOfView = camera.GetFov();
    const Rectf rect = camera.GetCameraRect(false);
    // A rect without height gives 1 instead of dividing by zero; 1920 by 1080 gives about 1.78.
    facts.aspect = rect.height > 0.0f ? rect.width / rect.height : 1.0f;
    facts.nearClip = camera.GetNear();
    facts.farClip = camera.GetFar();
    return facts;
}
VRCameraFactsFunction s_CameraFacts = &ReadEngineCamera;
} // namespace

void SetVRCameraFactsFunction(VRCameraFactsFunction function)
{
    // Never stores null, so GetVRCameraFacts can call the pointer unchecked.
    s_CameraFacts = function != nullptr ? function : &ReadEngineCamera;
}

std::optional<VRCameraFacts> GetVRCameraFacts(const Camera* camera)
{
    return s_CameraFacts(camera);
}

// ---- VRDevice -----------------------------------------------------------------------------

VRDevice::VRDevice(VRInput* input) : m_Input(input) {}

// Defined here because destroying m_Input needs the complete VRInput, which the header only
// declares.
VRDevice::~VRDevice() = default;

void VRDevice::BeginFrame()
{
    if (!m_ClearNextFrame)
        return;
    if (IsGfxDevice())
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // One clear per request; the flag also drops when there is no graphics device, so no clear is
    // left over for later.
    m_ClearNextFrame = 0;
}

void VRDevice::RequestRecreate(bool force)
{
    // Without force this does nothing while the device is current, since its own type is then the
    // current one.
    RequestVRDevice(GetDeviceType(), force);
}

void VRDevice::RequestRecreateEyeTextures()
{
    if (s_RecreateEyeTextures != nullptr)
        s_RecreateEyeTextures();
}

void VRDevice::SetActiveCameraPreRender(Camera* camera)
{
    // Kept as a plain pointer, not owned. It is set before the hook because the stereo device
    // reads it there.
    m_ActiveCamera = camera;
    OnPreRenderCameraUpdated();
}

void VRDevice::VRFocusLoop()
{
    // Waits a tenth of a second per call, so a loop polling for focus does not spin.
    Thread::Sleep(0.1);
}

void VRDevice::SetEnabled(bool enabled)
{
    // Only turning on needs project support; turning off works without it.
    if (enabled && !VirtualRealitySupported())
    {
        LogString(kVRNotSupported);
        return;
    }
    // Asks the virtual getter, so for a device that overrides GetEnabled its own answer decides,
    // not m_Enabled.
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    OnEnabledUpdated();
}

void VRDevice::SetShowDeviceView(bool show)
{
    if ((m_ShowDeviceView != 0) == show)
        return;
    m_ShowDeviceView = show ? 1 : 0;
    OnShowDeviceViewUpdated();
}

void VRDevice::SetRenderScale(float scale)
{
    // Compares with the stored scale, so several ignored small steps still take effect once their
    // sum passes the limit.
    if (std::fabs(scale - m_RenderScale) <= 0.000001f)
        return;
    m_RenderScale = scale;
    OnRenderScaleUpdated();
}

void VRDevice::OnEnabledUpdated()
{
    // Poses are reset on switching off, not on switching on.
    if (!GetEnabled())
        OnInitializePoses();
}

void VRDevice::OnShowDeviceViewUpdated()
{
    // With the view off, the next BeginFrame clears the screen once.
    if (!m_ShowDeviceView)
        m_ClearNextFrame = 1;
}

void VRDevice::OnEnterPlayMode()
{
    // Set directly, not through the setters, so the update hooks do not run. Each entry starts
    // with the view on and scale 1, whatever scripts left behind.
    m_ShowDeviceView = 1;
    m_RenderScale = 1.0f;
    OnInitializePoses();
    m_InPlayMode = 1;
}

void VRDevice::OnExitPlayMode()
{
    OnInitializePoses();
    m_InPlayMode = 0;
}

void VRDevice::OnInitializePoses()
{
    // The null, stereo and split devices pass no input, so this does nothing for them.
    if (m_Input != nullptr)
        m_Input->ResetAllReferenceTransforms();
}

const char* VRDevice::GetDeviceName(int type)
{
    if (type < 0 || type >= kVRDeviceTypeCount)
        return kVRDeviceUnknown;
    return kVRDeviceStrings[type];
}

void VRDevice::RequestVRDevice(int type, bool force)
{
    if (!VirtualRealitySupported())
    {
        LogString(kVRNotSupported);
        return;
    }
    if (type < 0 || type >= kVRDeviceTypeCount)
        return;
    // Only a device of this module has a type; any other current device counts as none.
    VRDevice* current = dynamic_cast<VRDevice*>(GetIVRDevice());
    const int currentType = current != nullptr ? current->GetDeviceType() : kVRDeviceNone;
    // A request for the current type passes only with force.
    if ((type != currentType || force) && s_RecreateDevice != nullptr)
        s_RecreateDevice(static_cast<VRDeviceType>(type));
}

VRDeviceType VRDevice::DetermineWhichVRDeviceIsRequested()
{
    // Comes first, so neither settings nor preferences can bring up a device in a unit test run.
    if (IsRunningUnitTests())
        return kVRDeviceNone;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    std::string name = settings != nullptr && settings->GetVirtualRealitySupported() ? "oculus" : "none";
    // Needs both the project setting and the preference; a preference never stored counts as 1. It
    // overrides the choice of Oculus made above.
    if (settings != nullptr && settings->GetStereoscopic3D() && PlayerPrefs::GetInt("Screenmanager Stereo 3D", 1) != 0)
        name = "stereo";
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // A name missing from the table leaves this at none.
    int found = kVRDeviceNone;
    for (int type = 0; type < kVRDeviceTypeCount; ++type)
        if (name == kVRDeviceStrings[type])
            found = type;
    return static_cast<VRDeviceType>(found);
}

void VRDevice::SetRecreateDeviceFunction(void (*recreate)(VRDeviceType type))
{
    s_RecreateDevice = recreate;
}

void VRDevice::SetRecreateEyeTexturesFunction(void (*recreate)())
{
    s_RecreateEyeTextures = recreate;
}

// ---- VRDeviceStereo -----------------------------------------------------------------------

void VRDeviceStereo::SetStereoRenderTarget(StereoscopicEye eye)
{
    if (IsGfxDevice())
        GetGfxDevice().SetStereoTarget(eye);
}

// Follows the screen alone; m_Enabled, which SetEnabled writes, plays no part.
bool VRDeviceStereo::GetEnabled()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

void VRDeviceStereo::OnPreRenderCameraUpdated()
{
    const std::optional<VRCameraFacts> facts = GetVRCameraFacts(m_ActiveCamera);
    // Without a camera the matrices of the last one stay in place.
    if (!facts.has_value())
        return;
    const VRCameraFacts& camera = *facts;
    for (int eye = 0; eye < 2; ++eye)
    {
        m_ProjectionMatrix[eye] = camera.projection;
        m_ViewMatrix[eye] = camera.worldToCamera;
        // The left eye sits half the separation to the left, so the world moves right for it.
        m_ViewMatrix[eye][12] += camera.stereoSeparation * (0.5f - static_cast<float>(eye));
    }
}

void VRDeviceStereo::GetCullingParameters(Matrix4x4f& view, Matrix4x4f& projection, float& separation)
{
    const std::optional<VRCameraFacts> facts = GetVRCameraFacts(m_ActiveCamera);
    // The outputs are left untouched here, so the caller has to give them usable values
    // beforehand.
    if (!facts.has_value())
        return;
    const VRCameraFacts& camera = *facts;
    // One frustum holding both eyes': its apex moved back until it covers both.
    view = camera.worldToCamera;
    separation = -camera.stereoSeparation;
    // fieldOfView * pi / 360 is half the angle in radians. With a separation of 0.06 and 90
    // degrees, k = -0.03 / tan(45 degrees) = -0.03.
    const float k =
        (-0.5f * camera.stereoSeparation) / std::tan(camera.fieldOfView * static_cast<float>(M_PI) / 360.0f);
    view[14] -= k;
    projection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip + k, camera.farClip + k);
}

void VRDeviceStereo::OnPostRender()
{
    const std::optional<VRCameraFacts> facts = GetVRCameraFacts(m_ActiveCamera);
    if (facts.has_value() && facts->stereoMirrorMode)
        LogString("StereoMirrorMode not yet supported with Stereo renderer.");
}
