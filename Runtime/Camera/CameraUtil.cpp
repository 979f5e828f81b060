/*
 * Converts float rectangles to pixel ones, moves points between world and pixel space, and loads
 * orthographic matrices into the device. For pixel drawing, a rectangle becomes a matrix, gets its
 * half-texel shift and then goes to the device. No state is kept here: what the functions share is
 * the device's matrices, viewport and active target, read as they stand at the call, so these must
 * be set beforehand. The two saved-state classes copy the matrices when made and write them back
 * when destroyed, then derive the clip planes again.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Truncation towards zero that saturates at the int range; NaN gives 0.
int SaturatingTruncate(float value)
{
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast, which is undefined for it.
    if (!(value == value))
        return 0;
    // Casting a float outside the int range is undefined behaviour, so both limits are tested
    // before the cast.
    if (value >= 2147483648.0f) // 2^31, the first float no int holds
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Rounds down: truncation towards zero, moved below the integer first when negative.
int FloorOfHalfUp(float value)
{
    return SaturatingTruncate(value < 0.0f ? value - 0.99999994f : value);
}

// A far edge truncated as unsigned: negative edges become 0.
int FarEdge(float value)
{
    return value > 0.0f ? SaturatingTruncate(value) : 0;
}

// far - near, saturated: both ends may already sit at the int range's limits.
int SizeBetween(int nearEdge, int farEdge)
{
    // Subtracted in 64 bits because INT_MAX - INT_MIN is 4294967295, too large for an int; the
    // clamp turns it into INT_MAX. A far edge below the near one gives a negative size.
    const int64_t size = int64_t(farEdge) - int64_t(nearEdge);
    return static_cast<int>(
        std::clamp<int64_t>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetNormalisedClipPlane(Plane& plane, float x, float y, float z, float d)
{
    // The distance is divided by the normal's length as well, or the plane would move when its
    // normal is scaled.
    const float invLength = 1.0f / std::sqrt(x * x + y * y + z * z);
    plane.normal = Vector3f(x * invLength, y * invLength, z * invLength);
    plane.distance = d * invLength;
}
} // namespace

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    const Vector4f r0 = matrix.GetRow(0);
    const Vector4f r1 = matrix.GetRow(1);
    const Vector4f r2 = matrix.GetRow(2);
    const Vector4f r3 = matrix.GetRow(3);
    // A point is inside when x, y and z lie between -w and w in clip space, and each bound is a
    // sum of rows: x >= -w becomes (r3 + r0) . p >= 0. The identity matrix thus gives a left plane
    // with normal (1, 0, 0) and distance 1. The near plane r3 + r2 relies on depth starting at -w,
    // not at 0.
    const Vector4f rows[6][2] = {{r3, r0}, {r3, -r0}, {r3, r1}, {r3, -r1}, {r3, r2}, {r3, -r2}};
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f sum = rows[i][0] + rows[i][1];
        SetNormalisedClipPlane(planes[i], sum.x, sum.y, sum.z, sum.w);
    }
}

RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = FloorOfHalfUp(rect.x + 0.5f);
    result.y = FloorOfHalfUp(rect.y + 0.5f);
    // The size is taken between rounded edges, not by rounding the width, so neighbours at
    // non-negative positions meet without a gap: x 0.4 and width 1.2 give 0 and 2, and a rectangle
    // starting at 1.6 begins at 2.
    result.width = SizeBetween(result.x, FarEdge(rect.x + rect.width + 0.5f));
    result.height = SizeBetween(result.y, FarEdge(rect.y + rect.height + 0.5f));
    return result;
}

void ApplyViewportOffsetIfNeeded(const GfxDevice&, RectInt&) {}

// ---- Projection of points ----

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out, bool)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    // A w this close to 0 cannot be divided by. A negative w passes, so a point behind a
    // perspective camera still succeeds, with a negative out.z.
    if (std::fabs(clip.w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // x / w runs from -1 to 1 across the rectangle: 0.5 with rect.x 10 and width 200 gives 10 +
    // 1.5 * 200 * 0.5 = 160.
    out.x = rect.x + (clip.x / clip.w + 1.0f) * rect.width * 0.5f;
    out.y = rect.y + (clip.y / clip.w + 1.0f) * rect.height * 0.5f;
    const Vector4f axis = cameraToWorld.GetColumn(2);
    const Vector4f position = cameraToWorld.GetColumn(3);
    // The camera looks along its negative third axis, hence the minus; this is depth along that
    // axis, not straight-line distance. p is read after out.x and out.y are written, so the two
    // must be different objects.
    out.z = -Dot(p - Vector3f(position.x, position.y, position.z), Vector3f(axis.x, axis.y, axis.z));
    return true;
}

bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out, bool)
{
    // Written first so that each failing return leaves zeros; p must not be the same object as
    // out.
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (rect.width == 0 || rect.height == 0)
        return false;
    // The pixel at a fixed depth inside the frustum; its line through the camera gives the point.
    const Vector4f ndc(2.0f * (p.x - rect.x) / rect.width - 1.0f, 2.0f * (p.y - rect.y) / rect.height - 1.0f, 0.95f,
                       1.0f);
    const Vector4f h = clipToWorld.MultiplyVector4(ndc);
    // Written as a negated test so that a NaN w is rejected too.
    if (!(std::fabs(h.w) > 1e-7f))
        return false;
    const Vector3f q(h.x / h.w, h.y / h.w, h.z / h.w);
    const Vector4f axis = cameraToWorld.GetColumn(2);
    const Vector4f column3 = cameraToWorld.GetColumn(3);
    const Vector3f forward(-axis.x, -axis.y, -axis.z);
    const Vector3f position(column3.x, column3.y, column3.z);
    const float d = Dot(q - position, forward);
    if (!(std::fabs(d) >= 1e-6f))
        return false;
    // With a last row of (0, 0, 0, 1), as for an orthographic camera, pixel lines run parallel to
    // forward and q slides along by the missing depth. Otherwise they meet at the camera and the
    // offset from it is scaled. For a camera at the origin, q (1, 0, -2), d 2 and p.z 10, the
    // first gives (1, 0, -10), the second (5, 0, -10).
    const Vector4f bottom = clipToWorld.GetRow(3);
    if (bottom.x == 0.0f && bottom.y == 0.0f && bottom.z == 0.0f && bottom.w == 1.0f)
        out = q + forward * (p.z - d);
    else
        out = position + (q - position) * (p.z / d);
    return true;
}

// ---- Device matrices ----

void SetClippingPlaneShaderProps(GfxDevice& device)
{
    static const char* const kNames[6] = {"orvane_CameraWorldClipPlanes0", "orvane_CameraWorldClipPlanes1",
                                          "orvane_CameraWorldClipPlanes2", "orvane_CameraWorldClipPlanes3",
                                          "orvane_CameraWorldClipPlanes4", "orvane_CameraWorldClipPlanes5"};
    // Read from the device now, so new matrices must be set before this call.
    const Matrix4x4f worldToClip = device.GetProjectionMatrix() * device.GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    for (int i = 0; i < 6; ++i)
        SetBuiltinVector(device, kNames[i],
                         Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
}

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    if (IsVectorBuiltinParam(name, &index) && index >= 0)
        device.GetBuiltinParamValues().GetWritableVectorParam(index) = value;
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    int index = -1;
    if (IsMatrixBuiltinParam(name, &index) && index >= 0)
        device.GetBuiltinParamValues().GetWritableMatrixParam(index) = value;
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix, bool onBackBuffer)
{
    if (!GetGraphicsCaps().usesHalfTexelOffset)
        return;
    const float xOffset = 0.5f;
    // The vertical shift has opposite signs for the back buffer and for textures, and flipY
    // reverses it again.
    float yOffset = onBackBuffer ? -0.5f : 0.5f;
    if (flipY)
        yOffset = -yOffset;
    // The diagonal turns half a pixel into clip units: for 200 pixels it is 2 / 200 = 0.01, so the
    // translation moves by 0.005. This relies on a matrix without rotation, like the one from
    // CalcPixelMatrix.
    matrix.Get(0, 3) -= xOffset * matrix.Get(0, 0);
    matrix.Get(1, 3) -= yOffset * matrix.Get(1, 1);
}

namespace
{
bool ActiveColorIsBackBuffer(GfxDevice& device)
{
    // No colour surface counts as the back buffer.
    const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    return color == nullptr || color->backBuffer;
}
} // namespace

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(flipY, matrix, ActiveColorIsBackBuffer(device));
    device.SetProjectionMatrix(matrix);
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffsets, GfxDevice& device)
{
    float ox = 0.0f;
    float oy = 0.0f;
    if (GetGraphicsCaps().usesHalfTexelOffset && !noOffsets)
    {
        const RectInt viewport = device.GetViewport();
        // The square is one unit wide, so half a texel is 0.5 / width, about 0.00195 at 256
        // pixels. An empty viewport gives no offset instead of a division by 0.
        ox = viewport.width != 0 ? 0.5f / viewport.width : 0.0f;
        oy = viewport.height != 0 ? 0.5f / viewport.height : 0.0f;
        if (ActiveColorIsBackBuffer(device))
            oy = -oy;
    }
    Matrix4x4f matrix;
    // Moving the window by +ox moves the image by -ox, the same direction as in
    // ApplyTexelOffsetsToPixelMatrix.
    matrix.SetOrtho(ox, 1.0f + ox, oy, 1.0f + oy, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice& device = GetGfxDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    const float w = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float h = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    RectInt viewport = RectfToRectInt(Rectf(0.0f, 0.0f, w, h));
    ApplyViewportOffsetIfNeeded(device, viewport);
    device.SetViewport(viewport);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, w, h), device, true, false);
}

void SetGLViewport(const Rectf& rect)
{
    GetGfxDevice().SetViewport(RectfToRectInt(rect));
}

// The matrices are copied but the device is held by reference, so it must outlive this object.
DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Comes last because the planes are computed from the matrices just restored.
    SetClippingPlaneShaderProps(m_Device);
}

// The world matrix is not saved here, so a change made to it in the scope stays.
DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    SetClippingPlaneShaderProps(m_Device);
}
