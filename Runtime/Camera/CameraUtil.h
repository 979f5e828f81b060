#pragma once
// Helpers of the camera, the render loops and full-screen passes that work on matrices,
// rectangles and the device's matrices alone.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
class Plane;
struct Vector4f;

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

// A world point to pixels of rect; out.z is its distance in front of the camera. False (and
// (0, 0, 0)) for a point on the camera plane. The last argument has no effect.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out, bool offscreen);
// A pixel with a distance in p.z back to the world point on the pixel's line at that distance
// in front of the camera. False (and (0, 0, 0)) when the matrices give no such point.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out, bool offscreen);

// The planes of the device's current projection times its view, into the six built-in
// "orvane_CameraWorldClipPlanes" vectors.
void SetClippingPlaneShaderProps(GfxDevice& device);

// A built-in vector or matrix shader parameter of the device by its name; nothing for a name
// that is no built-in (or before the built-in names exist).
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);
void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value);

// An orthographic matrix mapping the rectangle's pixels to clip space (depth -1 to 100).
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
// Moves the matrix by half a texel where the device samples at texel corners.
void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix, bool onBackBuffer);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipY);
// The unit square as the whole target, view identity.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffsets, GfxDevice& device);
// Viewport and pixel matrix of the whole screen.
void SetupPixelCorrectCoordinates();
void SetGLViewport(const Rectf& rect);

// Save the device's matrices and set them back (then the clip planes) when they go.
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
