/*
 * Gives scripts a handle to an engine camera and forwards their calls to it. Native turns the
 * handle into the engine camera and From goes the other way, while values are converted between
 * script and engine types on the way through. Beyond forwarding, the code checks arguments, lists
 * the enabled cameras, builds oblique projections and filters picks. The raycast functions and the
 * three render callbacks are static and so shared by all cameras. SetRaycasters must supply the
 * raycasters before a pick can hit anything, and Register must run before the engine can fire the
 * callbacks by name.
 */
#include "scripting-api/CameraRef.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Texture.h"

#include <cmath>

namespace OrvaneEngine
{
// One callback per render stage serves every camera, so a handler tells them apart by the camera
// it is passed.
CameraRef::CameraCallback CameraRef::onPreCull;
CameraRef::CameraCallback CameraRef::onPreRender;
CameraRef::CameraCallback CameraRef::onPostRender;

namespace
{
// Null until SetRaycasters installs them. The camera code thus calls physics only through these
// pointers, and a pick without them finds nothing.
CameraRef::RaycastFunction s_Raycast3D = nullptr;
CameraRef::RaycastFunction s_Raycast2D = nullptr;

// Layer 2 ignores picks.
constexpr int kIgnorePickLayerBit = 1 << 2;

Rect ToScriptRect(const Rectf& rect)
{
    return Rect(rect.x, rect.y, rect.width, rect.height);
}

Rectf ToNativeRect(const Rect& rect)
{
    return Rectf(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
}

Ray ToScriptRay(const ::Ray& ray)
{
    return Ray(ToScript(ray.GetOrigin()), ToScript(ray.GetDirection()));
}

// Turns a script's event into an index for the render event lists. Scripts can cast any integer to
// the enum, so both ends are checked: -1 raises, and so does kCameraRenderEventCount, since the
// last valid index is one less.
int CheckedCameraEvent(CameraEvent event)
{
    const int value = static_cast<int>(event);
    if (value < 0 || value >= kCameraRenderEventCount)
        ::Scripting::RaiseArgumentException("Invalid CameraEvent value %d: camera events are 0 to %d", value,
                                            kCameraRenderEventCount - 1);
    return value;
}

// Adds the cameras that still resolve to an object. An entry whose camera is gone converts to null
// and is skipped, so the result can be shorter than the manager's list.
void AppendLive(const RenderManager::CameraList& list, std::vector<::Camera*>& out)
{
    for (const PPtr<::Camera>& entry : list)
        if (::Camera* camera = entry)
            out.push_back(camera);
}

// Screen cameras first, then texture cameras, each in the render manager's order.
std::vector<::Camera*> EnabledCameras()
{
    std::vector<::Camera*> cameras;
    AppendLive(GetRenderManager().GetOnscreenCameras(), cameras);
    AppendLive(GetRenderManager().GetOffscreenCameras(), cameras);
    return cameras;
}

// Shared by the 3D and 2D picks. It drops rays that are too short or have no direction, works out
// which layers the camera may hit, and passes a unit-length ray to the given raycaster. An empty
// result means no hit or a rejected ray.
GameObjectRef Pick(CameraRef::RaycastFunction raycast, const CameraRef& camera, const Ray& ray, float distance,
                   int queryTriggers)
{
    constexpr float kMinimumDistance = 1.0f / 8388608.0f; // 2^-23
    // Resolved before the early exits, so a handle with no engine camera is reported even when no
    // raycaster is installed.
    const ::Camera& native = camera.Native();
    if (raycast == nullptr || distance < kMinimumDistance)
        return GameObjectRef();
    const Vector3 direction = ray.get_direction();
    // A direction this short cannot be normalized reliably, so it counts as no hit.
    if (direction.get_magnitude() <= 1e-5f)
        return GameObjectRef();
    // A layer must be both drawn by the camera and open to its events. With culling mask 0b1111
    // and event mask 0b0110 the overlap is 0b0110; clearing bit 2 leaves 0b0010, so only layer 1
    // can be hit.
    const int mask = native.GetCullingMask() & native.GetEventMask() & ~kIgnorePickLayerBit;
    // The direction is normalized so that distance is measured in world units whatever length the
    // caller's direction had.
    return raycast(Ray(ray.get_origin(), direction.get_normalized()), distance, mask, queryTriggers);
}

// The test lets a stage without a handler pass silently instead of calling an empty callback.
void FireCallback(const CameraRef::CameraCallback& callback, const CameraRef& camera)
{
    if (callback)
        callback(camera);
}
} // namespace

// ---- The render manager's cameras ----

int CameraRef::get_allCamerasCount()
{
    return static_cast<int>(EnabledCameras().size());
}

CameraRef CameraRef::get_main()
{
    // With no main camera, From turns the null into an empty handle, which callers can test. The
    // same holds for get_current below.
    return From(FindMainCamera());
}

CameraRef CameraRef::get_current()
{
    return From(GetRenderManager().GetCurrentCamera());
}

// Fills the caller's vector without resizing it. With two enabled cameras and five slots, slots 0
// and 1 are filled, slots 2 to 4 are emptied and 2 is returned.
int CameraRef::GetAllCameras(std::vector<CameraRef>& cameras)
{
    const std::vector<::Camera*> live = EnabledCameras();
    // Checked before the first write, so a vector that is too small is left as it was.
    if (cameras.size() < live.size())
        ::Scripting::RaiseArgumentException("%s", kArrayTooSmallMessage);
    size_t i = 0;
    for (; i < live.size(); ++i)
        cameras[i] = From(live[i]);
    // Clears leftovers, so that a reused vector does not keep handles from an earlier call.
    for (size_t rest = i; rest < cameras.size(); ++rest)
        cameras[rest] = CameraRef();
    return static_cast<int>(i);
}

std::vector<CameraRef> CameraRef::get_allCameras()
{
    // Sized by the same EnabledCameras walk that GetAllCameras repeats, so the vector fits exactly
    // as long as no camera is enabled between the two calls.
    std::vector<CameraRef> cameras(static_cast<size_t>(get_allCamerasCount()));
    GetAllCameras(cameras);
    return cameras;
}

// Makes the camera current by running its standalone setup. An empty handle does the reverse: no
// camera is current and no render texture is active.
void CameraRef::SetupCurrent(const CameraRef& camera)
{
    if (camera)
    {
        camera.Native().StandaloneSetup(GetDefaultPassContext());
        return;
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    ::RenderTexture::SetActive(nullptr, 0, -1, 0);
}

::Camera& CameraRef::Native() const
{
    // The cast is unchecked and relies on the handle wrapping a camera. Members call this on each
    // use and keep no pointer, so a camera destroyed between two calls is noticed at the next one.
    return static_cast<::Camera&>(NativeObjectOrRaise(GetWrapper()));
}

// The one route from an engine camera to a handle. Null is caught first, so an absent camera
// becomes an empty handle and no wrapper is requested for it.
CameraRef CameraRef::From(::Camera* camera)
{
    if (camera == nullptr)
        return CameraRef();
    return CameraRef(static_cast<Object*>(::Scripting::ScriptingWrapperFor(camera)));
}

// ---- Projection ----

float CameraRef::get_fieldOfView() const
{
    return Native().GetFov();
}

void CameraRef::set_fieldOfView(float value) const
{
    Native().SetFov(value);
}

float CameraRef::get_nearClipPlane() const
{
    return Native().GetNear();
}

void CameraRef::set_nearClipPlane(float value) const
{
    Native().SetNear(value);
}

float CameraRef::get_farClipPlane() const
{
    return Native().GetFar();
}

void CameraRef::set_farClipPlane(float value) const
{
    Native().SetFar(value);
}

float CameraRef::get_orthographicSize() const
{
    return Native().GetOrthographicSize();
}

void CameraRef::set_orthographicSize(float value) const
{
    Native().SetOrthographicSize(value);
}

bool CameraRef::get_orthographic() const
{
    return Native().GetOrthographic();
}

void CameraRef::set_orthographic(bool value) const
{
    Native().SetOrthographic(value);
}

float CameraRef::get_aspect() const
{
    return Native().GetAspect();
}

void CameraRef::set_aspect(float value) const
{
    Native().SetAspect(value);
}

void CameraRef::ResetAspect() const
{
    Native().ResetAspect();
}

void CameraRef::ResetFieldOfView() const
{
    Native().ResetFieldOfView();
}

// ---- Rendering settings ----

int CameraRef::get_renderingPath() const
{
    return Native().GetRenderingPath();
}

void CameraRef::set_renderingPath(int value) const
{
    Native().SetRenderingPath(value);
}

int CameraRef::get_actualRenderingPath() const
{
    // Returns the path the engine works out for rendering, which can differ from the setting that
    // get_renderingPath reads.
    return static_cast<int>(Native().CalculateRenderingPath());
}

bool CameraRef::get_hdr() const
{
    // Reports whether HDR is in effect, not the stored switch. After set_hdr(true) this may still
    // be false if the engine decides against HDR.
    return Native().CalculateUsingHDR();
}

void CameraRef::set_hdr(bool value) const
{
    Native().SetHDR(value);
}

std::vector<std::string> CameraRef::GetHDRWarnings() const
{
    return Native().GetHDRWarnings();
}

int CameraRef::get_opaqueSortMode() const
{
    return Native().GetOpaqueSortMode();
}

void CameraRef::set_opaqueSortMode(int value) const
{
    Native().SetOpaqueSortMode(value);
}

int CameraRef::get_transparencySortMode() const
{
    return Native().GetTransparencySortMode();
}

void CameraRef::set_transparencySortMode(int value) const
{
    Native().SetTransparencySortMode(value);
}

float CameraRef::get_depth() const
{
    return Native().GetDepth();
}

void CameraRef::set_depth(float value) const
{
    Native().SetDepth(value);
}

int CameraRef::get_cullingMask() const
{
    return Native().GetCullingMask();
}

void CameraRef::set_cullingMask(int value) const
{
    Native().SetCullingMask(value);
}

int CameraRef::get_eventMask() const
{
    return Native().GetEventMask();
}

void CameraRef::set_eventMask(int value) const
{
    Native().SetEventMask(value);
}

Color CameraRef::get_backgroundColor() const
{
    return ToScript(Native().GetBackgroundColor());
}

void CameraRef::set_backgroundColor(const Color& value) const
{
    Native().SetBackgroundColor(ToNative(value));
}

int CameraRef::get_clearFlags() const
{
    return Native().GetClearFlags();
}

void CameraRef::set_clearFlags(int value) const
{
    Native().SetClearFlags(value);
}

bool CameraRef::get_useOcclusionCulling() const
{
    return Native().GetOcclusionCulling();
}

void CameraRef::set_useOcclusionCulling(bool value) const
{
    Native().SetOcclusionCulling(value);
}

std::vector<float> CameraRef::get_layerCullDistances() const
{
    const ::Camera& native = Native();
    // One entry per layer, matching the 32 bits of a layer mask; index 5 holds the distance for
    // layer 5.
    std::vector<float> distances(32);
    for (int layer = 0; layer < 32; ++layer)
        distances[size_t(layer)] = native.GetLayerCullDistance(layer);
    return distances;
}

// Takes an optional so that a null script array can be told from an empty one: null raises a null
// exception, while an empty array fails the length check.
void CameraRef::set_layerCullDistances(const std::optional<std::vector<float>>& distances) const
{
    ::Camera& native = Native();
    if (!distances)
        ::Scripting::RaiseNullException("(null)");
    // Checked before the loop, so an array of the wrong length changes none of the camera's
    // distances.
    if (distances->size() != 32)
        throw OrvaneException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    for (int layer = 0; layer < 32; ++layer)
        native.SetLayerCullDistance(layer, (*distances)[size_t(layer)]);
}

bool CameraRef::get_layerCullSpherical() const
{
    return Native().GetLayerCullSpherical();
}

void CameraRef::set_layerCullSpherical(bool value) const
{
    Native().SetLayerCullSpherical(value);
}

int CameraRef::get_depthTextureMode() const
{
    return Native().GetDepthTextureMode();
}

void CameraRef::set_depthTextureMode(int value) const
{
    Native().SetDepthTextureMode(value);
}

bool CameraRef::get_clearStencilAfterLightingPass() const
{
    return Native().GetClearStencilAfterLightingPass();
}

void CameraRef::set_clearStencilAfterLightingPass(bool value) const
{
    Native().SetClearStencilAfterLightingPass(value);
}

int CameraRef::get_cameraType() const
{
    return Native().GetCameraType();
}

void CameraRef::set_cameraType(int value) const
{
    Native().SetCameraType(value);
}

int CameraRef::get_targetDisplay() const
{
    return Native().GetTargetDisplay();
}

void CameraRef::set_targetDisplay(int value) const
{
    Native().SetTargetDisplay(value);
}

Vector3 CameraRef::get_velocity() const
{
    return ToScript(Native().GetVelocity());
}

// ---- Stereo ----

bool CameraRef::get_stereoEnabled() const
{
    return Native().GetStereoEnabled();
}

float CameraRef::get_stereoSeparation() const
{
    return Native().GetStereoSeparation();
}

void CameraRef::set_stereoSeparation(float value) const
{
    Native().SetStereoSeparation(value);
}

float CameraRef::get_stereoConvergence() const
{
    return Native().GetStereoConvergence();
}

void CameraRef::set_stereoConvergence(float value) const
{
    Native().SetStereoConvergence(value);
}

bool CameraRef::get_stereoMirrorMode() const
{
    return Native().GetStereoMirrorMode();
}

void CameraRef::set_stereoMirrorMode(bool value) const
{
    Native().SetStereoMirrorMode(value);
}

void CameraRef::SetStereoViewMatrices(const Matrix4x4& left, const Matrix4x4& right) const
{
    Native().SetStereoViewMatrices(ToNative(left), ToNative(right));
}

void CameraRef::ResetStereoViewMatrices() const
{
    Native().ResetStereoViewMatrices();
}

void CameraRef::SetStereoProjectionMatrices(const Matrix4x4& left, const Matrix4x4& right) const
{
    Native().SetStereoProjectionMatrices(ToNative(left), ToNative(right));
}

void CameraRef::ResetStereoProjectionMatrices() const
{
    Native().ResetStereoProjectionMatrices();
}

// ---- Viewport and target ----

Rect CameraRef::get_rect() const
{
    // In normalized units, where the full target is 0 to 1. get_pixelRect below gives its
    // rectangle in pixels.
    return ToScriptRect(Native().GetNormalizedViewportRect());
}

void CameraRef::set_rect(const Rect& value) const
{
    Native().SetNormalizedViewportRect(ToNativeRect(value));
}

Rect CameraRef::get_pixelRect() const
{
    return ToScriptRect(Native().GetCameraRect(false));
}

void CameraRef::set_pixelRect(const Rect& value) const
{
    Native().SetScreenViewportRect(ToNativeRect(value));
}

int CameraRef::get_pixelWidth() const
{
    // Read from the engine's integer rectangle, so the width is already whole pixels and is not
    // rounded here.
    return Native().GetScreenViewportRectInt().width;
}

int CameraRef::get_pixelHeight() const
{
    return Native().GetScreenViewportRectInt().height;
}

RenderTexture* CameraRef::get_targetTexture() const
{
    return RenderTexture::From(Native().GetTargetTexture());
}

void CameraRef::set_targetTexture(RenderTexture* texture) const
{
    Native().SetTargetTexture(RenderTexture::NativeOrNull(texture));
}

bool CameraRef::HasTargetTexture() const
{
    return Native().GetTargetTexture() != nullptr;
}

void CameraRef::SetTargetBuffers(const RenderBuffer& color, const RenderBuffer& depth) const
{
    ::Camera& native = Native();
    // The engine takes an array and a count, so a single color buffer is passed as an array of
    // one.
    const ScriptingRenderBuffer colors[1] = {color.ToEngine()};
    native.SetTargetBuffersScript(1, colors, depth.ToEngine());
}

// Accepts one to eight color buffers. Any other count is logged and the camera keeps its present
// targets.
void CameraRef::SetTargetBuffers(const std::vector<RenderBuffer>& colors, const RenderBuffer& depth) const
{
    ::Camera& native = Native();
    if (colors.empty() || colors.size() > 8)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // Fixed size, so the count check above is what keeps the copy loop inside the array. Raising
    // the limit means changing both.
    ScriptingRenderBuffer engine[8];
    for (size_t i = 0; i < colors.size(); ++i)
        engine[i] = colors[i].ToEngine();
    native.SetTargetBuffersScript(static_cast<int>(colors.size()), engine, depth.ToEngine());
}

// ---- Matrices ----

Matrix4x4 CameraRef::get_cameraToWorldMatrix() const
{
    return ToScript(Native().GetCameraToWorldMatrix());
}

Matrix4x4 CameraRef::get_worldToCameraMatrix() const
{
    return ToScript(Native().GetWorldToCameraMatrix());
}

void CameraRef::set_worldToCameraMatrix(const Matrix4x4& value) const
{
    Native().SetWorldToCameraMatrix(ToNative(value));
}

Matrix4x4 CameraRef::get_projectionMatrix() const
{
    return ToScript(Native().GetProjectionMatrix());
}

void CameraRef::set_projectionMatrix(const Matrix4x4& value) const
{
    Native().SetProjectionMatrix(ToNative(value));
}

void CameraRef::ResetWorldToCameraMatrix() const
{
    Native().ResetWorldToCameraMatrix();
}

void CameraRef::ResetProjectionMatrix() const
{
    Native().ResetProjectionMatrix();
}

// Returns the camera's projection with its near plane replaced by clipPlane, given in camera
// space; the camera itself is not changed. Only the third row is rewritten, so x, y and w project
// as before. With the new row equal to c minus the fourth row, z + w = dot(c, point), which is
// zero on the plane and puts its points at z = -w, the near limit.
Matrix4x4 CameraRef::CalculateObliqueMatrix(const Vector4& clipPlane) const
{
    Matrix4x4f projection = Native().GetProjectionMatrix();
    Matrix4x4f inverse = projection;
    inverse.Invert_Full();
    // Unlike a plain sign test this gives 0 for 0, so a plane that does not lean in x or y aims at
    // the middle of the far side, not at a corner.
    auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    const Vector4f corner(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
    // The camera-space point that projects to the far-side corner the plane faces. It is found
    // with the unmodified projection, which is why the inverse is taken before any row is changed.
    const Vector4f q = inverse.MultiplyVector4(corner);
    const Vector4f plane = ToNative(clipPlane);
    const float dot = plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
    // Scales the plane so that dot(c, q) = 2. As w is 1 at q, z becomes 2 - 1 = 1 and q stays on
    // the far limit. The dot product must not be zero, which rules out a plane passing through q.
    const float scale = 2.0f / dot;
    const Vector4f c(plane.x * scale, plane.y * scale, plane.z * scale, plane.w * scale);
    // Example with projection diag(1, 1, -1, 1) and plane (0, 0, -1, -0.5): q is (0, 0, -1, 1),
    // the dot product 0.5 and the scale 4, so c is (0, 0, -4, -2). Subtracting row (0, 0, 0, 1)
    // leaves (0, 0, -4, -3). A point at z = -0.5 then maps to -1 (near) and one at z = -1 to 1
    // (far).
    projection.Get(2, 0) = c.x - projection.Get(3, 0);
    projection.Get(2, 1) = c.y - projection.Get(3, 1);
    projection.Get(2, 2) = c.z - projection.Get(3, 2);
    projection.Get(2, 3) = c.w - projection.Get(3, 3);
    return ToScript(projection);
}

// ---- Conversions ----

Vector3 CameraRef::WorldToScreenPoint(const Vector3& position) const
{
    return ToScript(Native().WorldToScreenPoint(ToNative(position)));
}

Vector3 CameraRef::WorldToViewportPoint(const Vector3& position) const
{
    return ToScript(Native().WorldToViewportPoint(ToNative(position)));
}

Vector3 CameraRef::ViewportToWorldPoint(const Vector3& position) const
{
    return ToScript(Native().ViewportToWorldPoint(ToNative(position)));
}

Vector3 CameraRef::ScreenToWorldPoint(const Vector3& position) const
{
    return ToScript(Native().ScreenToWorldPoint(ToNative(position)));
}

Vector3 CameraRef::ScreenToViewportPoint(const Vector3& position) const
{
    return ToScript(Native().ScreenToViewportPoint(ToNative(position)));
}

Vector3 CameraRef::ViewportToScreenPoint(const Vector3& position) const
{
    return ToScript(Native().ViewportToScreenPoint(ToNative(position)));
}

Ray CameraRef::ViewportPointToRay(const Vector3& position) const
{
    // Only x and y choose the ray; z is dropped, so (0.5, 0.5, 0) and (0.5, 0.5, 10) give the same
    // one. ScreenPointToRay does likewise.
    return ToScriptRay(Native().ViewportPointToRay(Vector2f(position.x, position.y)));
}

Ray CameraRef::ScreenPointToRay(const Vector3& position) const
{
    return ToScriptRay(Native().ScreenPointToRay(Vector2f(position.x, position.y)));
}

// ---- One-off renders ----

void CameraRef::Render() const
{
    // A null shader means no replacement, so objects draw with their own shaders.
    Native().StandaloneRender(kRenderFlagSetRenderTarget, nullptr, std::string());
}

void CameraRef::RenderWithShader(::Shader* shader, const std::string& replacementTag) const
{
    Native().StandaloneRender(kRenderFlagSetRenderTarget, shader, replacementTag);
}

void CameraRef::RenderDontRestore() const
{
    // Adds the flag that leaves the render state as this camera set it, for callers that go on
    // drawing with it.
    Native().StandaloneRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());
}

void CameraRef::SetReplacementShader(::Shader* shader, const std::string& replacementTag) const
{
    // Stays on the camera until it is replaced or reset, unlike the shader given to
    // RenderWithShader, which is an argument of that single render.
    Native().SetReplacementShader(shader, replacementTag);
}

void CameraRef::ResetReplacementShader() const
{
    Native().SetReplacementShader(nullptr, std::string());
}

// Returns false and logs when there is no live cubemap. That check comes before Native, so a bad
// cubemap is reported first even if the camera is gone too.
bool CameraRef::RenderToCubemap(Texture* cubemap, int faceMask) const
{
    ::Texture* native =
        cubemap != nullptr && ObjectRefBase::IsNativeObjectAlive(cubemap) ? &cubemap->NativeTexture() : nullptr;
    if (native == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return Native().StandaloneRenderToCubemap(native, faceMask, nullptr, nullptr);
}

void CameraRef::CopyFrom(const CameraRef& other) const
{
    ::Camera& native = Native();
    // An empty source is logged and this camera keeps its settings. This camera was resolved
    // first, so if it is gone that is what gets reported.
    if (!other)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    native.CopyFrom(other.Native());
}

// ---- Command buffers ----

void CameraRef::AddCommandBuffer(CameraEvent event, Rendering::CommandBuffer* buffer) const
{
    ::Camera& native = Native();
    // Checked before the event lists are touched, so an invalid event raises and adds nothing.
    const int index = CheckedCameraEvent(event);
    // A missing buffer is passed on as null and left to the engine, whereas RemoveCommandBuffer
    // below skips the call.
    native.GetRenderEvents().AddCommandBuffer(index, buffer != nullptr ? buffer->NativePtr() : nullptr);
}

void CameraRef::RemoveCommandBuffer(CameraEvent event, Rendering::CommandBuffer* buffer) const
{
    ::Camera& native = Native();
    const int index = CheckedCameraEvent(event);
    // Covers both a null argument and a script object that has no engine buffer; either way there
    // is nothing to remove. The event was already checked, so an invalid one raises even then.
    if (buffer != nullptr && buffer->NativePtr() != nullptr)
        native.GetRenderEvents().RemoveCommandBuffer(index, buffer->NativePtr());
}

void CameraRef::RemoveCommandBuffers(CameraEvent event) const
{
    ::Camera& native = Native();
    native.GetRenderEvents().RemoveCommandBuffers(CheckedCameraEvent(event));
}

void CameraRef::RemoveAllCommandBuffers() const
{
    Native().GetRenderEvents().RemoveAllCommandBuffers();
}

// Returns a new vector of script references in the engine's order. It is a snapshot: buffers added
// to or removed from the camera later do not alter it.
std::vector<ScriptRef<Rendering::CommandBuffer>> CameraRef::GetCommandBuffers(CameraEvent event) const
{
    ::Camera& native = Native();
    const int index = CheckedCameraEvent(event);
    std::vector<ScriptRef<Rendering::CommandBuffer>> buffers;
    for (RenderingCommandBuffer* buffer : native.GetRenderEvents().GetCommandBuffers(index))
        buffers.push_back(Rendering::CommandBuffer::Sharing(buffer));
    return buffers;
}

int CameraRef::get_commandBufferCount() const
{
    return static_cast<int>(Native().GetRenderEvents().GetCommandBufferCount());
}

// ---- Picks ----

GameObjectRef CameraRef::RaycastTry(const Ray& ray, float distance, int, QueryTriggerInteraction query) const
{
    // The unnamed integer plays no part, because Pick takes the layer mask from the camera.
    return Pick(s_Raycast3D, *this, ray, distance, static_cast<int>(query));
}

GameObjectRef CameraRef::RaycastTry2D(const Ray& ray, float distance, int) const
{
    // The 2D call has no trigger option, so it passes 0 in that place.
    return Pick(s_Raycast2D, *this, ray, distance, 0);
}

// Replaces both functions at once. Passing null for one turns that kind of pick off, and its calls
// then return an empty result.
void CameraRef::SetRaycasters(RaycastFunction physics3D, RaycastFunction physics2D)
{
    s_Raycast3D = physics3D;
    s_Raycast2D = physics2D;
}

// ---- Callbacks ----

void CameraRef::FireOnPreCull(const CameraRef& camera)
{
    FireCallback(onPreCull, camera);
}

void CameraRef::FireOnPreRender(const CameraRef& camera)
{
    FireCallback(onPreRender, camera);
}

void CameraRef::FireOnPostRender(const CameraRef& camera)
{
    FireCallback(onPostRender, camera);
}

namespace
{
// The engine calls these by name with the camera's wrapper.
void CameraFireOnPreCull(MonoObject* camera)
{
    // Rewraps the raw managed object as a handle. The cast is unchecked, so these entry points
    // must be given a camera's wrapper and nothing else.
    CameraRef::FireOnPreCull(CameraRef(static_cast<Object*>(camera)));
}

void CameraFireOnPreRender(MonoObject* camera)
{
    CameraRef::FireOnPreRender(CameraRef(static_cast<Object*>(camera)));
}

void CameraFireOnPostRender(MonoObject* camera)
{
    CameraRef::FireOnPostRender(CameraRef(static_cast<Object*>(camera)));
}
} // namespace

// Registers the managed Camera class and the three static methods the engine fires. The method
// names must equal the ones the engine looks up, and the size given to the factory must be that of
// the type it builds, so the two Behaviour mentions change together.
void CameraRef::Register()
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    // A behaviour whose objects are plain behaviour wrappers: without a parent the class table
    // would pass it over for the behaviour class, and without a factory (the runtime's
    // descriptors name the class with no code) a camera would get no wrapper at all, so
    // Camera.main and every handle made from an engine camera would be null.
    EngineClassBuilder("OrvaneEngine", "Camera")
        .Parent(EngineClass("Behaviour"))
        .Factory(&ManagedRegistryDetail::MakeObject<OrvaneEngine::Behaviour>,
                 static_cast<int>(sizeof(OrvaneEngine::Behaviour)))
        .Method<&CameraFireOnPreCull>("FireOnPreCull", kStatic)
        .Method<&CameraFireOnPreRender>("FireOnPreRender", kStatic)
        .Method<&CameraFireOnPostRender>("FireOnPostRender", kStatic);
}

// Clears the static state so that callbacks and raycasters set by one test do not reach the next.
// A new static member of this kind needs a line here too.
void CameraRef::ResetForTests()
{
    onPreCull = nullptr;
    onPreRender = nullptr;
    onPostRender = nullptr;
    SetRaycasters(nullptr, nullptr);
}
} // namespace OrvaneEngine
