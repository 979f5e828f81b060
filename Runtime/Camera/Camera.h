#pragma once
// Camera: the component that looks at the scene. It owns the viewing parameters (projection,
// clip planes, viewport, clear behaviour, culling mask, target texture or display), derives
// its matrices lazily from them and from its transform, converts points between world,
// screen and viewport space, and is listed by the render manager while it is enabled.
//
// Camera.cpp: fields, serialised form, setters, rectangles, validity, life cycle.
// CameraMatrices.cpp: matrices, frustum planes, point conversions and rays.
// CameraRender.cpp: culling entry points and one camera's render.
// CameraTargets.cpp: targets, HDR and intermediate-texture decisions, clears.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/ScriptRenderTargets.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitField.h"

#include <memory>
#include <string>
#include <vector>

class CullResults;
struct CameraCullingParameters;
struct CullingParameters;
struct SceneCullingParameters;
class Plane;
class RenderEventsContext;
class RenderTexture;
class Shader;
class Texture;
struct RenderSurfaceBase;
struct RenderLoop;
struct ShaderPassContext;
struct ShadowMapCache;

// What the render uses of the view: passed down once per render.
struct CameraRenderingParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// Render flags of Camera::Render, SetupRender and DoRender.
enum CameraRenderFlag : int
{
    kRenderFlagStandalone = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagImageFilterFinalTarget = 16,
    kRenderFlagNoScriptCallbacks = 32,
    kRenderFlagKeepIntermediateRenderers = 64,
    kRenderFlagDontCopyTargetIntoFilters = 128,
};

// "m_ClearFlags".
enum CameraClearFlags : int
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath : int
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathDeferred = 3,
};

class Camera : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Camera, Behaviour, 20, "Camera")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass() {}
    // The transform-changed message: the view and combined matrices are stale.
    void OnTransformChanged();

    // ---- Life cycle ----
    void Reset() override;
    // Repairs what a file may hold: the rendering path, the clip planes, and non-finite values.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Parameters ----
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<unsigned>(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    // The vertical field of view in degrees, or the VR device's while it overrides it.
    float GetFov() const;
    void SetFov(float degrees);
    // Back to 60 and to following a VR device; nothing is marked dirty.
    void ResetFieldOfView();
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    // Cameras with a greater depth render later, over the others.
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    int GetCullingMask() const { return static_cast<int>(m_CullingMask.m_Bits); }
    void SetCullingMask(int mask) { m_CullingMask.m_Bits = static_cast<uint32_t>(mask); }
    int GetEventMask() const { return static_cast<int>(m_EventMask); }
    void SetEventMask(int mask) { m_EventMask = static_cast<uint32_t>(mask); }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    RenderingPath CalculateRenderingPath() const;
    // Shadows are on and the projection has no oblique near plane.
    bool CalculateCanDoShadows() const;
    // The quality level's shadow distance, at most the far clip plane.
    float CalculateShadowDistance() const;
    int GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int display);
    int GetTargetEye() const { return m_TargetEye; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    // Tests: the HDR decision of the render set-up, for loops run on their own.
    void SetUsingHDRForTests(bool hdr) { m_UsingHDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool occlusionCulling) { m_OcclusionCulling = occlusionCulling; }
    // Width over height, or the VR device's while it overrides it.
    float GetAspect() const;
    void SetAspect(float aspect);
    // Back to the camera rectangle's width over height (1 for an empty one).
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    // 1 is an ordinary game camera; only those follow a VR device.
    int GetCameraType() const { return m_CameraType; }
    void SetCameraType(int type) { m_CameraType = type; }
    float GetLayerCullDistance(int layer) const { return m_LayerCullDistances[layer]; }
    void SetLayerCullDistance(int layer, float distance) { m_LayerCullDistances[layer] = distance; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetStereoEnabled() const;
    void SetReplacementShader(Shader* shader, const std::string& tag);
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    std::vector<std::string> GetHDRWarnings() const;
    // 0 default, 1 by distance, 2 by state only (opaque); 0 default, 1 perspective, 2 orthographic
    // (transparent).
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }

    // ---- Rectangles ----
    // The viewport in 0..1 of the target.
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // The viewport in pixels of the target, clamped into it. The argument has no effect.
    Rectf GetCameraRect(bool zeroOrigin = true) const;
    // Sets the viewport from pixels; (0, 0, 0, 0) while the target has no size.
    void SetScreenViewportRect(const Rectf& pixels);
    RectInt GetScreenViewportRectInt() const;
    // Empty viewports, inverted clip ranges and zero fields of view or sizes render nothing.
    bool IsValidToRender() const;
    void WindowSizeHasChanged();

    // ---- Matrices (CameraMatrices.cpp) ----
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    bool IsProjectionMatrixImplicit() const { return m_ImplicitProjectionMatrix; }
    bool IsWorldToCameraMatrixImplicit() const { return m_ImplicitWorldToCameraMatrix; }
    void GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearClip, float farClip, float fov, float aspect, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;
    void CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBase,
                                bool force) const;
    struct MatrixState
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f skyboxProjection;
        bool implicitWorldToCamera;
        bool implicitProjection;
        bool implicitSkyboxProjection;
    };
    void SaveMatrixState(MatrixState& state) const;
    void RestoreMatrixState(const MatrixState& state);

    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& p) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ViewportToCameraPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector2f& p) const;
    Ray ViewportPointToRay(const Vector2f& p) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // ---- Culling and rendering (CameraRender.cpp) ----
    void Cull(CullResults& results);
    void StandaloneCull(Shader* replacement, const std::string& tag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    void PrepareCullingParameters(const CameraCullingParameters& parameters, RenderingPath path, CullResults& results);
    void PrepareCullingParametersRendererArrays(const CameraCullingParameters& parameters, CullResults& results);
    // Every LOD group manager's masks and fades for this camera, where culling reads them.
    void PrepareLODCullingData(CullResults& results) const;
    void CalculateCullingParameters(CullingParameters& out) const;
    void CalculateCustomCullingParameters(CullingParameters& out, const Plane* planes, int count) const;
    bool IsCulling() const { return m_IsCulling; }
    void Render(CullResults& results, ShaderPassContext& context, int flags);
    void Render(CullResults& results, ShaderPassContext& context, const CameraRenderingParams* params, int flags);
    using RenderFunction = void (*)(Camera& camera, RenderLoop& loop, CullResults& results);
    void DoRender(CullResults& results, RenderFunction function, int flags);
    void DoRenderPostLayers();
    void DoRenderGUILayer();
    void SetupRender(ShaderPassContext& context, int flags);
    void SetupRender(ShaderPassContext& context, const CameraRenderingParams& params, int flags);
    void SetCameraShaderProps(ShaderPassContext& context, const CameraRenderingParams& params);
    CameraRenderingParams ExtractCameraRenderingParams() const;
    // A render asked for by a script, outside the render manager's walk; the render state
    // around it is put back unless flag 8 is given.
    void StandaloneRender(int flags, Shader* replacement, const std::string& tag);
    void StandaloneSetup(ShaderPassContext& context);
    void RenderStereo(int flags);
    void CleanupAfterRendering(const CullResults* results);
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    // Built-in render texture 2: the render's target (null: the screen); others come from the
    // render loop's table.
    RenderTexture* GetBuiltinRenderTexture(int type) const;

    // ---- Targets and clearing (CameraTargets.cpp) ----
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetTextureBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors,
                                 RenderSurfaceBase* depth, RenderTexture* const* textures);
    void SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth);
    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture);
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // The after-opaque filters hand the rest of the scene their output.
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // Activates the render's target; true when it is the back buffer.
    bool ApplyRenderTexture();
    Rectf GetRenderRectangle() const;
    bool CalculateUsingHDR() const;
    bool CalculateNeedsToRenderIntoRT() const;
    int CalculateAntiAliasingForRT() const;
    bool GetUsesScreenForCompositing(bool needsRT) const;
    // Device clear bits (1 colour, 2 depth, 4 stencil) of the clear flags.
    uint32_t GetClearBits(bool withSkybox) const;
    void Clear();
    void ClearNoSkybox(bool colorOnly);
    void ClearFramebuffer(uint32_t bits, const Rectf& rect, const ColorRGBAf& color);
    void RenderSkybox();

    // ---- One-frame renderers ----
    // Culled as renderer list 3; cleared after each render.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    const IntermediateRenderers& GetIntermediateRenderers() const { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers(size_t startIndex = 0);

    // The camera's command-buffer lists run at these points. False when a buffer's plug-in
    // event destroyed the camera: the caller must not touch it again.
    bool ExecuteCommandBuffers(int cameraEvent, ShaderPassContext& context);

    // ---- Command buffers at the camera's render events ----
    // Made on first use; the render steps run each event's buffers through it.
    RenderEventsContext& GetRenderEvents();

    // The loop the camera renders through (its lists and stats of the last frame).
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    // Into, or out of, the image filters of the camera's render loop.
    void AddImageFilter(const ImageFilters::ImageFilter& filter);
    void RemoveImageFilter(const ImageFilters::ImageFilter& filter);

    // ---- Depth textures (RenderLoops/CameraDepthTexture.cpp) ----
    // Bit value 1 asks for the depth texture, 2 for the depth-normals texture.
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    // Each false when a command buffer's plug-in event destroyed the camera.
    bool UpdateDepthTextures(const CullResults& results);
    bool RenderDepthTexture(const CullResults& results, ShaderPassContext& context);
    bool RenderDepthNormalsTexture(const CullResults& results, ShaderPassContext& context);
    // Gives both textures back to the pool.
    void CleanupDepthTextures();
    // Null between renders.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The shadow maps rendered for this camera in the current frame.
    ShadowMapCache* GetShadowMapCache() const { return m_ShadowMapCache; }

private:
    void MarkMatricesDirty(bool worldToCamera, bool projection, bool worldToClip);
    bool IsVROverriding() const;
    float ProjectionPlaneDistance(float sign, float stored) const;
    void TargetSize(float& width, float& height) const;

    // ---- Serialised ----
    unsigned m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    mutable float m_FieldOfView; // a VR device's value is stored by GetFov
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    int m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    int m_TargetDisplay;
    int m_TargetEye;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;
    bool m_StereoMirrorMode;

    // ---- Run time ----
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_SkyboxProjectionMatrix;
    RenderLoop* m_RenderLoop = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    ShadowMapCache* m_ShadowMapCache = nullptr;
    RenderSurfaceBase* m_TargetColorBuffer[8] = {};
    int m_TargetColorBufferCount = 1;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    RenderTexture* m_TargetBuffersOriginatedFrom[8] = {};
    RenderTexture* m_CurrentTargetTexture = nullptr;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    IntermediateRenderers m_IntermediateRenderers;
    uint32_t m_EventMask = ~0u;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    int m_OpaqueSortMode = 0;
    int m_TransparencySortMode = 0;
    int m_DepthTextureMode = 0;
    mutable bool m_DirtyWorldToCameraMatrix = true;
    mutable bool m_DirtyProjectionMatrix = true;
    mutable bool m_DirtyWorldToClipMatrix = true;
    mutable bool m_DirtySkyboxProjectionMatrix = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitSkyboxProjectionMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitFieldOfView = true;
    bool m_UsingHDR = false;
    bool m_IsRendering = false;
    bool m_IsRenderingStereo = false;
    bool m_IsCulling = false;
    bool m_LayerCullSpherical = false;
    int m_CameraType = 1;
    std::unique_ptr<RenderEventsContext> m_RenderEvents;

public:
    // ---- Stereo and cube renders, copying ----
    void SetTargetEye(int eye) { m_TargetEye = eye; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool mirror) { m_StereoMirrorMode = mirror; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    // The VR device's when it overrides it for an implicit stereo view, else the camera's.
    float GetStereoSeparation() const;
    // Both eyes from one culling: implicit stereo matrices and both eyes targeted, or mirror mode.
    bool IsSingleCullStereoCamera() const;
    // Always false: the eyes are rendered one after the other.
    bool IsSingleRenderStereoCamera() const;
    // Eye 0 left, 1 right. While implicit, an enabled VR device's matrix is taken first.
    const Matrix4x4f& GetStereoViewMatrix(int eye);
    const Matrix4x4f& GetStereoProjectionMatrix(int eye);
    void SetStereoViewMatrices(const Matrix4x4f& left, const Matrix4x4f& right);
    void SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right);
    void ResetStereoViewMatrices() { m_ImplicitStereoViewMatrices = true; }
    void ResetStereoProjectionMatrices() { m_ImplicitStereoProjectionMatrices = true; }
    bool IsStereoViewMatrixImplicit() const { return m_ImplicitStereoViewMatrices; }
    bool IsStereoProjectionMatrixImplicit() const { return m_ImplicitStereoProjectionMatrices; }
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    // Makes the eye's matrices the camera's own and returns them with the eye's position.
    CameraRenderingParams ExtractStereoCameraRenderingParams(int eye);
    // Renders the faces of faceMask (bit i for face i) from the camera's position into a readable
    // RGB24 or ARGB32 cubemap or a cube render texture; the camera is as before afterwards.
    bool StandaloneRenderToCubemap(Texture* target, int faceMask, CustomCullCallback callback, void* userData);
    // Takes the other camera's transform, layer and settings; the render order is not updated.
    void CopyFrom(const Camera& other);

    // ---- Stored settings scripts reach ----
    // Set at each render: the distance moved since the previous render per second.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }

private:
    Matrix4x4f m_StereoViewMatrices[2];
    Matrix4x4f m_StereoProjectionMatrices[2];
    bool m_ImplicitStereoViewMatrices = true;
    bool m_ImplicitStereoProjectionMatrices = true;
    bool m_ClearStencilAfterLightingPass = false;
};

// The camera's pixel rectangle, or the whole screen for none.
Rectf GetCameraOrWindowRect(const Camera* camera);

// Draws the camera's skybox into the bound target from the camera's view, first clearing depth
// and stencil when asked; nothing without a camera or a skybox material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);

void RegisterClass_Camera();
