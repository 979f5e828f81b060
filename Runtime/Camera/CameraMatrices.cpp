// The camera's matrices, computed at the first read after something marked them dirty, its
// frustum planes, and the conversions of points between world, screen, viewport and camera
// space.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

namespace
{
// The scale negates z, so a point 10 units ahead of the transform, at local z = 10, gets view z =
// -10: view space looks down -Z while transforms look along +Z.
Matrix4x4f FlipZ()
{
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    return flip;
}
} // namespace

// ---- Matrices ----

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // Both flags must be set to recompute: an explicit matrix stays in the cache even when it is
    // marked dirty, which RestoreMatrixState relies on. The getters are const yet write the cached
    // matrix and its flag, so a first read is also a write.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        const Orvane::GameObject* go = GetGameObjectPtr();
        const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
        // The transform's scale is left out, so scaling the game object does not stretch the view
        // or distort depth. A camera without a transform is treated as standing at the origin, and
        // its view is the z flip alone.
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        m_WorldToCameraMatrix = FlipZ() * worldToLocal;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

// In the orthographic case m_OrthographicSize is half the height: size 5 with a stored aspect of 2
// spans -10 to 10 across and -5 to 5 up. The fov and aspect arguments are used in the perspective
// case only.
void Camera::GetImplicitProjectionMatrix(float nearClip, float farClip, float fov, float aspect, Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The stored aspect: a VR device's aspect does not reach orthographic cameras.
        const float size = m_OrthographicSize;
        out.SetOrtho(-size * m_Aspect, size * m_Aspect, -size, size, nearClip, farClip);
    }
    else
    {
        out.SetPerspective(fov, aspect, nearClip, farClip);
    }
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, GetFov(), GetAspect(), m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // View first, then projection, for column vectors. Both getters refresh their own caches
        // here, so whatever dirties either matrix must set this flag as well; otherwise the old
        // product would be returned beside a new factor.
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f m = GetWorldToCameraMatrix();
    // A full inverse, since a view set by SetWorldToCameraMatrix may hold scale or skew that a
    // transpose-based inverse would get wrong. It is worked out anew at each call, so callers that
    // need it several times keep a local copy.
    m.Invert_Full();
    return m;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // From here on the transform no longer drives the view, until ResetWorldToCameraMatrix or a
    // restored state makes it implicit again.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

// An oblique matrix leaves the skybox projection as it was: either still implicit, or the last
// explicit matrix without those two terms. An off-centre frustum, with terms in (0, 2) or (1, 2),
// passes the test and is stored for the skybox too.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // A projection without shear also frames the skybox; an oblique near plane would cut it.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_ImplicitSkyboxProjectionMatrix = false;
        m_SkyboxProjectionMatrix = matrix;
    }
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    // The cache may still hold the explicit matrix, so going back to implicit needs the dirty flag
    // too, or the next read would return the old override.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtySkyboxProjectionMatrix = true;
}

void Camera::GetSkyboxProjectionMatrix(float nearClip, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        if (m_DirtySkyboxProjectionMatrix)
        {
            GetImplicitProjectionMatrix(m_NearClip, m_FarClip, GetFov(), GetAspect(), m_SkyboxProjectionMatrix);
            m_DirtySkyboxProjectionMatrix = false;
        }
        // The result is built for the caller's near plane on each call, while the cached skybox
        // matrix above is kept for the camera's own near plane.
        GetImplicitProjectionMatrix(nearClip, m_FarClip, GetFov(), GetAspect(), out);
        return;
    }
    // The frustum of the explicit projection, read back at the near plane and rescaled.
    const Matrix4x4f& m = m_SkyboxProjectionMatrix;
    const float n = m_NearClip;
    // Entry (0, 0) is 2n / (right - left) and (0, 2) is (right + left) / (right - left), so the
    // quotients give the edges back. With entries 1 and 0, m_NearClip 0.3 and nearClip 0.1, left
    // is 0.3 * -1 / 1 * (1 / 3) = -0.1 and right is 0.1. Scaling by the ratio of near distances
    // keeps the same view angles.
    const float scale = nearClip / n;
    const float left = n * (m.Get(0, 2) - 1.0f) / m.Get(0, 0) * scale;
    const float right = n * (m.Get(0, 2) + 1.0f) / m.Get(0, 0) * scale;
    const float bottom = n * (m.Get(1, 2) - 1.0f) / m.Get(1, 1) * scale;
    const float top = n * (m.Get(1, 2) + 1.0f) / m.Get(1, 1) * scale;
    out.SetFrustum(left, right, bottom, top, nearClip, m_FarClip);
}

namespace
{
// Checks the off-diagonal entries of the upper 3x3 only. An off-centre frustum has such entries as
// well, so it counts as sheared and its callers get the stored clip distance.
bool HasShear(const Matrix4x4f& p)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && p.Get(r, c) != 0.0f)
                return true;
    return false;
}
} // namespace

// The near (sign -1) or far (sign 1) plane's distance read back from an explicit projection
// without shear: P3 - sign P2 is that plane.
float Camera::ProjectionPlaneDistance(float sign, float stored) const
{
    if (m_ImplicitProjectionMatrix)
        return stored;
    const Matrix4x4f& p = GetProjectionMatrix();
    if (HasShear(p))
        return stored;
    // With near 1 and far 3, row 2 is (0, 0, -2, -3) and row 3 is (0, 0, -1, 0). Sign -1 gives
    // normal z -3 and w -3, hence -1 * -3 / 3 = 1; sign 1 gives z 1 and w 3, hence 3.
    const Vector4f r2 = p.GetRow(2);
    const Vector4f r3 = p.GetRow(3);
    const Vector3f normal(r3.x - sign * r2.x, r3.y - sign * r2.y, r3.z - sign * r2.z);
    return sign * (r3.w - sign * r2.w) / Magnitude(normal);
}

float Camera::GetProjectionNear() const
{
    return ProjectionPlaneDistance(-1.0f, m_NearClip);
}

float Camera::GetProjectionFar() const
{
    return ProjectionPlaneDistance(1.0f, m_FarClip);
}

Vector3f Camera::GetPosition() const
{
    const Orvane::GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Fills the six planes and sets outBase so that outBase plus a distance from the camera is the
// constant of a plane parallel to the far one. CalculateCullingParameters adds each layer's
// distance to it. The force argument asks for the exact planes even under an explicit view matrix.
void Camera::CalculateFrustumPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBase,
                                    bool force) const
{
    ExtractProjectionPlanes(worldToClip, planes);
    constexpr int kNear = 4;
    constexpr int kFar = 5;
    if (!m_ImplicitWorldToCameraMatrix && !force)
    {
        // Under an explicit view the planes stay as the matrix gives them. If the far plane's
        // constant is 130 for a farDistance of 100, the base is 30, and a layer distance of 50
        // becomes 80.
        outBase = planes[kFar].distance - farDistance;
        return;
    }
    // Exact near and far planes along the view axis, so layer distances are measured on it.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector4f axis = cameraToWorld.GetColumn(2);
    const Vector4f column3 = cameraToWorld.GetColumn(3);
    // Column 2 is the camera's z axis, which points backwards, so f is the inward normal of the
    // far plane and -f that of the near plane. For a camera at the origin looking along +Z with
    // far 100, a point at z = 60 scores -60 + 100 = 40, inside, and one at z = 100 scores 0.
    Vector3f f(axis.x, axis.y, axis.z);
    const float length = Magnitude(f);
    f = length > 1e-5f ? f * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f p(column3.x, column3.y, column3.z);
    planes[kNear].normal = -f;
    planes[kNear].distance = Dot(p, f) - m_NearClip;
    planes[kFar].normal = f;
    planes[kFar].distance = -Dot(p, f) + farDistance;
    outBase = -Dot(p, f);
}

void Camera::SaveMatrixState(MatrixState& state) const
{
    // The getters bring the view and projection up to date before they are copied. The skybox
    // matrix is copied as it stands; if it is implicit, the dirty flag set on restore makes it be
    // computed again.
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.skyboxProjection = m_SkyboxProjectionMatrix;
    state.implicitWorldToCamera = m_ImplicitWorldToCameraMatrix;
    state.implicitProjection = m_ImplicitProjectionMatrix;
    state.implicitSkyboxProjection = m_ImplicitSkyboxProjectionMatrix;
}

void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_SkyboxProjectionMatrix = state.skyboxProjection;
    m_ImplicitWorldToCameraMatrix = state.implicitWorldToCamera;
    m_ImplicitProjectionMatrix = state.implicitProjection;
    m_ImplicitSkyboxProjectionMatrix = state.implicitSkyboxProjection;
    // All four flags can be set whichever matrices were explicit: the getters ignore the flag of
    // an explicit matrix, and the implicit ones are computed afresh from the current transform and
    // lens.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtySkyboxProjectionMatrix = true;
}

// ---- Point conversions ----

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    const RectInt rect = RectfToRectInt(GetCameraRect(true));
    Vector3f out;
    const bool projected =
        CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), rect, out, GetTargetTexture() != nullptr);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p) const
{
    const RectInt rect = RectfToRectInt(GetCameraRect(true));
    Matrix4x4f clipToWorld = GetWorldToClipMatrix();
    clipToWorld.Invert_Full();
    Vector3f out;
    CameraUnProject(p, GetCameraToWorldMatrix(), clipToWorld, rect, out, GetTargetTexture() != nullptr);
    return out;
}

// Through a camera rectangle without width or height a point has no place: (0, 0, z).
Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    const Rectf rect = GetCameraRect(true);
    const Vector3f s = WorldToScreenPoint(p);
    // The negated test also catches a NaN size. With x = 100 and width = 400, screen x 300 becomes
    // (300 - 100) / 400 = 0.5, and ViewportToScreenPoint turns 0.5 back into 300.
    if (!(rect.width > 0.0f && rect.height > 0.0f))
        return Vector3f(0.0f, 0.0f, s.z);
    return Vector3f((s.x - rect.x) / rect.width, (s.y - rect.y) / rect.height, s.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf rect = GetCameraRect(true);
    if (!(rect.width > 0.0f && rect.height > 0.0f))
        return Vector3f(0.0f, 0.0f, p.z);
    return Vector3f((p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf rect = GetCameraRect(true);
    return Vector3f(p.x * rect.width + rect.x, p.y * rect.height + rect.y, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    Matrix4x4f inverse = GetProjectionMatrix();
    inverse.Invert_Full();
    // Depth over the far plane, not over far - near: kept as scripts have always seen it.
    const Vector4f ndc(2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f, 2.0f * (p.z - m_NearClip) / m_FarClip - 1.0f, 1.0f);
    const Vector4f q = inverse.MultiplyVector4(ndc);
    if (!(std::fabs(q.w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, p.z);
    return Vector3f(q.x / q.w, q.y / q.w, p.z);
}

// The ray starts on the near plane, not at the camera. If either point cannot be unprojected, the
// answer is a ray from the camera's position along world +Z, so callers get a usable direction in
// every case.
Ray Camera::ScreenPointToRay(const Vector2f& p) const
{
    const RectInt rect = RectfToRectInt(GetCameraRect(true));
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld = GetWorldToClipMatrix();
    clipToWorld.Invert_Full();
    const bool offscreen = GetTargetTexture() != nullptr;
    const Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f origin;
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip), cameraToWorld, clipToWorld, rect, origin, offscreen))
        return fallback;
    if (m_Orthographic)
    {
        // Orthographic rays are parallel, so the direction is the camera's forward axis, its z
        // axis negated, whatever the point. The perspective case below needs a second, deeper
        // point under the same pixel.
        const Vector4f axis = cameraToWorld.GetColumn(2);
        return Ray(origin, NormalizeSafe(Vector3f(-axis.x, -axis.y, -axis.z), Vector3f(0.0f, 0.0f, 1.0f)));
    }
    Vector3f second;
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, rect, second, offscreen))
        return fallback;
    return Ray(origin, NormalizeSafe(second - origin, Vector3f(0.0f, 0.0f, 1.0f)));
}

Ray Camera::ViewportPointToRay(const Vector2f& v) const
{
    const Vector3f s = ViewportToScreenPoint(Vector3f(v.x, v.y, 0.0f));
    return ScreenPointToRay(Vector2f(s.x, s.y));
}

// Measures one horizontal edge of the far plane by unprojecting its two corners. With a 90 degree
// field of view, aspect 1 and far 100 the result is 200.
float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf rect = GetCameraRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(b - a);
}
