#include "Runtime/Camera/Camera.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Camera, false)

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_PixelRect(0, 0, 1024, 768)
{
}

Camera::~Camera()
{
    GetRenderManager().RemoveCamera(this);
}

RenderEventsContext& Camera::GetRenderEvents()
{
    if (!m_RenderEvents)
        m_RenderEvents = std::make_unique<RenderEventsContext>(kCameraRenderEventCount);
    return *m_RenderEvents;
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    Rectf r = m_PixelRect;
    if (zeroOrigin)
    {
        r.x = 0;
        r.y = 0;
    }
    return r;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ExplicitProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
}

Matrix4x4f Camera::GetProjectionMatrix() const
{
    if (!m_ImplicitProjectionMatrix)
        return m_ExplicitProjectionMatrix;
    Matrix4x4f m;
    const float aspect = m_PixelRect.height != 0 ? m_PixelRect.width / m_PixelRect.height : 1.0f;
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize,
                   m_NearClip, m_FarClip);
    else
        m.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    return m;
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    Matrix4x4f m;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const Transform& t = GetGameObject().GetComponentTransform();
    Matrix4x4f inverse;
    inverse.SetTRInverse(t.GetPosition(), t.GetRotation());
    MultiplyMatrices4x4(&flip, &inverse, &m);
    return m;
}

Ray Camera::ScreenPointToRay(const Vector2f& screenPoint) const
{
    Matrix4x4f viewProjection;
    const Matrix4x4f projection = GetProjectionMatrix();
    const Matrix4x4f view = GetWorldToCameraMatrix();
    MultiplyMatrices4x4(&projection, &view, &viewProjection);
    Matrix4x4f inverse = viewProjection;
    inverse.Invert_Full();
    const float nx = (screenPoint.x - m_PixelRect.x) / m_PixelRect.width * 2.0f - 1.0f;
    const float ny = (screenPoint.y - m_PixelRect.y) / m_PixelRect.height * 2.0f - 1.0f;
    Vector3f nearPoint, farPoint;
    inverse.PerspectiveMultiplyPoint3(Vector3f(nx, ny, -1.0f), nearPoint);
    inverse.PerspectiveMultiplyPoint3(Vector3f(nx, ny, 1.0f), farPoint);
    return Ray(nearPoint, Normalize(farPoint - nearPoint));
}

CanvasBatchIntermediateRenderer& Camera::AddIntermediateRenderer()
{
    m_IntermediateRenderers.push_back(std::make_unique<CanvasBatchIntermediateRenderer>());
    return *m_IntermediateRenderers.back();
}

CanvasBatchIntermediateRenderer*
AddCanvasIntermediateRenderer(Object* canvas, GfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                              uint32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                              uint16_t sortIndex, const AABB& bounds, Orvane::Material* material, int layer,
                              int shadowCastingMode, bool receiveShadows, Camera& camera)
{
    CanvasBatchIntermediateRenderer& r = camera.AddIntermediateRenderer();
    r.canvas = canvas;
    r.vertexBuffer = vertexBuffer;
    r.vertexDeclaration = vertexDeclaration;
    r.vertexStride = vertexStride;
    r.indexBuffer = indexBuffer;
    r.matrix = matrix;
    r.sortIndex = sortIndex;
    r.bounds = bounds;
    r.material = material;
    r.layer = layer;
    r.shadowCastingMode = shadowCastingMode;
    r.receiveShadows = receiveShadows;
    return &r;
}

void RenderManager::AddCamera(Camera* camera)
{
    if (std::find(m_Cameras.begin(), m_Cameras.end(), camera) == m_Cameras.end())
        m_Cameras.push_back(camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (m_CurrentCamera == camera)
        m_CurrentCamera = nullptr;
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), camera), m_Cameras.end());
}

void RenderManager::RenderCameras(int)
{
    if (m_CameraRenderer == nullptr)
        return;
    // A camera's rendering may change the list; each is looked up again.
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        m_CurrentCamera = m_Cameras[i];
        m_CameraRenderer(*m_Cameras[i]);
        m_CurrentCamera = nullptr;
    }
}

RenderManager& GetRenderManager()
{
    static RenderManager s_RenderManager;
    return s_RenderManager;
}

void RegisterClass_Camera()
{
    RegisterInitializeClassCallback(Camera::kClassID, &Camera::RegisterClass, nullptr, nullptr, nullptr);
}
