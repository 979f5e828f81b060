#pragma once
// CameraRef: a script's handle of a camera (the script class "Camera"). Every instance member
// reaches the engine camera (a destroyed one raises the null-reference exception): its
// projection, viewport, clearing and target settings, its matrices, conversions between world,
// screen and viewport space, one-off renders, the command buffers at its render events and the
// picks of the mouse events. The statics list the render manager's cameras and fire the three
// callbacks the engine raises around each camera's culling and rendering.
//
// No physics module exists yet: until one installs its ray cast, every pick hits nothing.
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RenderBuffer.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Camera;
class Shader;

namespace OrvaneEngine
{
class RenderTexture;
class Texture;
namespace Rendering
{
class CommandBuffer;
}

// 0 to 22: where in a camera's rendering its command buffers run.
enum class CameraEvent : int
{
    BeforeDepthTexture = 0,
    AfterDepthTexture,
    BeforeDepthNormalsTexture,
    AfterDepthNormalsTexture,
    BeforeGBuffer,
    AfterGBuffer,
    BeforeLighting,
    AfterLighting,
    BeforeFinalPass,
    AfterFinalPass,
    BeforeForwardOpaque,
    AfterForwardOpaque,
    BeforeImageEffectsOpaque,
    AfterImageEffectsOpaque,
    BeforeSkybox,
    AfterSkybox,
    BeforeForwardAlpha,
    AfterForwardAlpha,
    BeforeImageEffects,
    AfterImageEffects,
    AfterEverything,
    BeforeReflections,
    AfterReflections,
};


class CameraRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    using CameraCallback = std::function<void(const CameraRef&)>;

    // ---- The render manager's cameras ----
    // Enabled cameras: those that render to the screen and those that render into textures.
    static int get_allCamerasCount();
    // Screen cameras, then texture cameras, each in render order; the rest of the array is
    // cleared. The count written. A short array raises "ArgumentException".
    static int GetAllCameras(std::vector<CameraRef>& cameras);
    static std::vector<CameraRef> get_allCameras();
    // The first enabled camera tagged "MainCamera", or null.
    static CameraRef get_main();
    // The camera rendering now, or null.
    static CameraRef get_current();
    static int get_PreviewCullingLayer() { return 31; }
    // A live camera becomes current with its matrices and target; null clears the current
    // camera and makes the screen the target.
    static void SetupCurrent(const CameraRef& camera);

    // The handle of a native camera; empty for null.
    static CameraRef From(::Camera* camera);

    // ---- Projection ----
    float get_fieldOfView() const;
    void set_fieldOfView(float value) const;
    float get_nearClipPlane() const;
    void set_nearClipPlane(float value) const;
    float get_farClipPlane() const;
    void set_farClipPlane(float value) const;
    float get_fov() const { return get_fieldOfView(); }
    void set_fov(float value) const { set_fieldOfView(value); }
    float get_near() const { return get_nearClipPlane(); }
    void set_near(float value) const { set_nearClipPlane(value); }
    float get_far() const { return get_farClipPlane(); }
    void set_far(float value) const { set_farClipPlane(value); }
    float get_orthographicSize() const;
    void set_orthographicSize(float value) const;
    bool get_orthographic() const;
    void set_orthographic(bool value) const;
    float get_aspect() const;
    // Fixed until ResetAspect.
    void set_aspect(float value) const;
    void ResetAspect() const;
    // 60 degrees, following a VR device again.
    void ResetFieldOfView() const;

    // ---- Rendering settings ----
    // -1 player settings, 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred.
    int get_renderingPath() const;
    void set_renderingPath(int value) const;
    int get_actualRenderingPath() const;
    // Whether HDR is in effect (the request is what the setter stores).
    bool get_hdr() const;
    void set_hdr(bool value) const;
    std::vector<std::string> GetHDRWarnings() const;
    int get_opaqueSortMode() const;
    void set_opaqueSortMode(int value) const;
    int get_transparencySortMode() const;
    void set_transparencySortMode(int value) const;
    float get_depth() const;
    void set_depth(float value) const;
    int get_cullingMask() const;
    void set_cullingMask(int value) const;
    int get_eventMask() const;
    void set_eventMask(int value) const;
    Color get_backgroundColor() const;
    void set_backgroundColor(const Color& value) const;
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
    int get_clearFlags() const;
    void set_clearFlags(int value) const;
    bool get_useOcclusionCulling() const;
    void set_useOcclusionCulling(bool value) const;
    // Exactly 32 floats, one per layer.
    std::vector<float> get_layerCullDistances() const;
    // Null raises "NullReferenceException: (null)"; another length than 32 "OrvaneException".
    void set_layerCullDistances(const std::optional<std::vector<float>>& distances) const;
    bool get_layerCullSpherical() const;
    void set_layerCullSpherical(bool value) const;
    int get_depthTextureMode() const;
    void set_depthTextureMode(int value) const;
    bool get_clearStencilAfterLightingPass() const;
    void set_clearStencilAfterLightingPass(bool value) const;
    int get_cameraType() const;
    void set_cameraType(int value) const;
    int get_targetDisplay() const;
    void set_targetDisplay(int value) const;
    Vector3 get_velocity() const;

    // ---- Stereo ----
    bool get_stereoEnabled() const;
    float get_stereoSeparation() const;
    void set_stereoSeparation(float value) const;
    float get_stereoConvergence() const;
    void set_stereoConvergence(float value) const;
    bool get_stereoMirrorMode() const;
    void set_stereoMirrorMode(bool value) const;
    void SetStereoViewMatrices(const Matrix4x4& left, const Matrix4x4& right) const;
    void ResetStereoViewMatrices() const;
    void SetStereoProjectionMatrices(const Matrix4x4& left, const Matrix4x4& right) const;
    void ResetStereoProjectionMatrices() const;

    // ---- Viewport and target ----
    // Normalized to the target.
    Rect get_rect() const;
    void set_rect(const Rect& value) const;
    // In pixels of the target.
    Rect get_pixelRect() const;
    void set_pixelRect(const Rect& value) const;
    int get_pixelWidth() const;
    int get_pixelHeight() const;
    // Null renders to the screen.
    RenderTexture* get_targetTexture() const;
    void set_targetTexture(RenderTexture* texture) const;
    // Whether the camera renders into a texture, as the mouse events skip them.
    bool HasTargetTexture() const;
    void SetTargetBuffers(const RenderBuffer& color, const RenderBuffer& depth) const;
    // 1 to 8 colour buffers; another count is logged and changes nothing.
    void SetTargetBuffers(const std::vector<RenderBuffer>& colors, const RenderBuffer& depth) const;

    // ---- Matrices ----
    Matrix4x4 get_cameraToWorldMatrix() const;
    Matrix4x4 get_worldToCameraMatrix() const;
    // The camera stops following its transform.
    void set_worldToCameraMatrix(const Matrix4x4& value) const;
    Matrix4x4 get_projectionMatrix() const;
    void set_projectionMatrix(const Matrix4x4& value) const;
    void ResetWorldToCameraMatrix() const;
    void ResetProjectionMatrix() const;
    // The projection with its near plane replaced by a camera-space plane.
    Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlane) const;

    // ---- Conversions ----
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    // (0, 0) at the pixel rectangle's lower-left corner, (1, 1) at its upper right; z kept.
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;
    Ray ScreenPointToRay(const Vector3& position) const;

    // ---- One-off renders ----
    void Render() const;
    void RenderWithShader(::Shader* shader, const std::string& replacementTag) const;
    // The device's render state is neither saved nor restored.
    void RenderDontRestore() const;
    void SetReplacementShader(::Shader* shader, const std::string& replacementTag) const;
    void ResetReplacementShader() const;
    // A cubemap texture or a cube render texture; a null or destroyed one is logged
    // ("Cubemap must not be null") and gives false.
    bool RenderToCubemap(Texture* cubemap, int faceMask = 63) const;
    // The other camera's settings, transform and layer; null is logged.
    void CopyFrom(const CameraRef& other) const;
    bool IsFiltered(const GameObjectRef&) const { return true; }

    // ---- Command buffers (an event outside 0 to 22 raises "ArgumentException") ----
    // Null is logged and adds nothing.
    void AddCommandBuffer(CameraEvent event, Rendering::CommandBuffer* buffer) const;
    void RemoveCommandBuffer(CameraEvent event, Rendering::CommandBuffer* buffer) const;
    void RemoveCommandBuffers(CameraEvent event) const;
    void RemoveAllCommandBuffers() const;
    // New script objects, one per attachment, on the same engine buffers.
    std::vector<ScriptRef<Rendering::CommandBuffer>> GetCommandBuffers(CameraEvent event) const;
    int get_commandBufferCount() const;

    // ---- Picks of the mouse events ----
    // The game object a cast along the ray hits, or null. The camera's culling and event
    // masks decide what can be hit, whatever the mask argument says, and layer 2 never is.
    // Distances below 2^-23, rays without a direction and a missing physics module hit nothing.
    GameObjectRef RaycastTry(const Ray& ray, float distance, int layerMask,
                             QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal) const;
    GameObjectRef RaycastTry2D(const Ray& ray, float distance, int layerMask) const;
    // What the 3D and 2D physics modules install (null: none); the 2D cast gets query 0.
    using RaycastFunction = GameObjectRef (*)(const Ray& ray, float distance, int layerMask, int queryTriggers);
    static void SetRaycasters(RaycastFunction physics3D, RaycastFunction physics2D);

    // ---- Callbacks around each camera's culling and rendering ----
    static CameraCallback onPreCull;
    static CameraCallback onPreRender;
    static CameraCallback onPostRender;
    static void FireOnPreCull(const CameraRef& camera);
    static void FireOnPreRender(const CameraRef& camera);
    static void FireOnPostRender(const CameraRef& camera);
    static void OnlyUsedForTesting1() {}
    static void OnlyUsedForTesting2() {}

    ::Camera& Native() const;
    static void Register();
    // Callbacks and ray casts back to none.
    static void ResetForTests();

    static constexpr const char* kArrayTooSmallMessage =
        "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount "
        "to get the needed size.";
};
} // namespace OrvaneEngine
