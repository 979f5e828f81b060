#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Truncation towards zero that saturates at the int range; NaN gives 0.
int SaturatingTruncate(float value)
{
    if (!(value == value))
        return 0;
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
    const int64_t size = int64_t(farEdge) - int64_t(nearEdge);
    return static_cast<int>(
        std::clamp<int64_t>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetNormalisedClipPlane(Plane& plane, float x, float y, float z, float d)
{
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
    result.width = SizeBetween(result.x, FarEdge(rect.x + rect.width + 0.5f));
    result.height = SizeBetween(result.y, FarEdge(rect.y + rect.height + 0.5f));
    return result;
}

void ApplyViewportOffsetIfNeeded(const GfxDevice&, RectInt&) {}

DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device) : m_Device(device)
{
    std::memcpy(m_World, device.GetWorldMatrix().GetPtr(), sizeof(m_World));
    std::memcpy(m_View, device.GetViewMatrix().GetPtr(), sizeof(m_View));
    std::memcpy(m_Projection, device.GetProjectionMatrix().GetPtr(), sizeof(m_Projection));
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(Matrix4x4f(m_Projection));
    m_Device.SetViewMatrix(Matrix4x4f(m_View));
    m_Device.SetWorldMatrix(Matrix4x4f(m_World));
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffsets, GfxDevice& device)
{
    float ox = 0.0f, oy = 0.0f;
    if (GetGraphicsCaps().usesHalfTexelOffset && !noOffsets)
    {
        const RectInt& viewport = device.GetViewport();
        ox = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        oy = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
        if (color && color->backBuffer)
            oy = -oy;
    }
    Matrix4x4f projection;
    projection.SetOrtho(ox, 1.0f + ox, oy, 1.0f + oy, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}
