#pragma once
// Camera, as far as the canvas uses one: its pixel rectangle, its projection, the ray through
// a screen point, its active state, and the one-frame renderers it is given this frame. The
// render manager lists the active cameras.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <memory>
#include <vector>

struct RenderSurfaceBase;
class RenderEventsContext;
class RenderTexture;

class Camera : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Camera, Behaviour, 20, "Camera")
public:
    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // The pixel rectangle on screen; with zeroOrigin its corner is moved to (0, 0).
    Rectf GetCameraRect(bool zeroOrigin) const;
    void SetPixelRect(const Rectf& rect) { m_PixelRect = rect; }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees) { m_FieldOfView = degrees; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value) { m_NearClip = value; }
    void SetFar(float value) { m_FarClip = value; }
    // Cameras with a greater depth draw later, over the others, and take events first.
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    // The layers the camera renders and receives events for.
    int GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(int mask) { m_CullingMask = mask; }

    // The automatic projection from the camera's settings, unless one was set explicitly.
    Matrix4x4f GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the automatic projection.
    void ResetProjectionMatrix() { m_ImplicitProjectionMatrix = true; }
    bool IsProjectionMatrixImplicit() const { return m_ImplicitProjectionMatrix; }
    // The viewport as a fraction of the screen.
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewportRect; }
    void SetNormalizedViewportRect(const Rectf& rect) { m_NormalizedViewportRect = rect; }
    // World to camera space, the camera looking down its transform's +z.
    Matrix4x4f GetWorldToCameraMatrix() const;
    Ray ScreenPointToRay(const Vector2f& screenPoint) const;

    // ---- One-frame renderers ----
    CanvasBatchIntermediateRenderer& AddIntermediateRenderer();
    const std::vector<std::unique_ptr<CanvasBatchIntermediateRenderer>>& GetIntermediateRenderers() const
    {
        return m_IntermediateRenderers;
    }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.clear(); }

    // ---- Command buffers at the camera's render events ----
    // Made on first use; the render steps run each event's buffers through it.
    RenderEventsContext& GetRenderEvents();

private:
    Rectf m_PixelRect;
    Rectf m_NormalizedViewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    Matrix4x4f m_ExplicitProjectionMatrix;
    bool m_ImplicitProjectionMatrix = true;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_Depth = 0.0f;
    int m_CullingMask = -1;
    std::vector<std::unique_ptr<CanvasBatchIntermediateRenderer>> m_IntermediateRenderers;
    std::unique_ptr<RenderEventsContext> m_RenderEvents;
};

// Adds a one-frame canvas renderer to the camera and returns it; the caller writes its
// sorting key and its sub-batches.
CanvasBatchIntermediateRenderer*
AddCanvasIntermediateRenderer(Object* canvas, GfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                              uint32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                              uint16_t sortIndex, const AABB& bounds, Orvane::Material* material, int layer,
                              int shadowCastingMode, bool receiveShadows, Camera& camera);

// The cameras that render this frame, in the order they became active.
class RenderManager
{
public:
    using CameraList = std::vector<Camera*>;
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // Renders every onscreen camera for the display through the installed camera renderer
    // (none until the renderer exists: nothing is drawn).
    using CameraRenderFunction = void (*)(Camera& camera);
    void RenderCameras(int display);
    void SetCameraRenderer(CameraRenderFunction renderer) { m_CameraRenderer = renderer; }
    // The camera being rendered now; null between cameras and outside rendering.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    // A render texture's surface is gone: whatever renders into it must let go (nothing holds
    // one yet).
    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture) {}

private:
    CameraList m_Cameras;
    CameraRenderFunction m_CameraRenderer = nullptr;
    Camera* m_CurrentCamera = nullptr;
};

RenderManager& GetRenderManager();
void RegisterClass_Camera();
