#pragma once
// Helpers of the camera that work on matrices and rectangles alone.
#include "Runtime/Math/Rect.h"

class GfxDevice;
class Matrix4x4f;
class Plane;

// The pixel rectangle of a float one: edges at .5 round up, and negative right and top edges
// become 0 before the size is taken, so (-0.5, -1.6, 3.2, 0.4) gives (0, -2, 3, 2).
RectInt RectfToRectInt(const Rectf& rect);
// Shifts a rectangle by the device's viewport offset before it becomes a viewport or scissor;
// this host's devices have none, so the rectangle stays as it is.
void ApplyViewportOffsetIfNeeded(const GfxDevice& device, RectInt& rect);

// The six clip planes of a projection or world-to-clip matrix, in the order left, right,
// bottom, top, near, far, each normal pointing inwards and of unit length. A matrix whose row
// sums have a zero normal gives infinite components.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// Saves the device's world, view and projection matrices; the destructor sets them back
// (projection, view, world).
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// The unit square fills the viewport: an orthographic projection over [0, 1] x [0, 1] (moved
// by half a texel where the device needs it, unless noOffsets), identity world and view.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffsets, GfxDevice& device);
