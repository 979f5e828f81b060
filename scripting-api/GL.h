#pragma once
// GL: immediate-mode drawing from scripts. Matrices, a primitive opened with Begin and filled
// with vertices, colours and texture coordinates, closed with End, and clears of the bound
// targets; every call goes straight to the main thread's graphics device. The vertex channels
// are those of the last Material.SetPass.
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector3.h"

#include <cstdint>

namespace OrvaneEngine
{
class CameraRef;
class Material;
class Mesh;
class Texture;

struct GL
{
    // The modes Begin takes; any other is refused.
    static constexpr int LINES = 1;
    static constexpr int TRIANGLES = 4;
    static constexpr int TRIANGLE_STRIP = 5;
    static constexpr int QUADS = 7;

    static void Vertex3(float x, float y, float z);
    static void Vertex(const Vector3& v) { Vertex3(v.x, v.y, v.z); }
    static void Color(const OrvaneEngine::Color& c);
    static void TexCoord(const Vector3& v) { TexCoord3(v.x, v.y, v.z); }
    static void TexCoord3(float x, float y, float z);
    static void TexCoord2(float x, float y) { TexCoord3(x, y, 0.0f); }
    static void MultiTexCoord(int unit, const Vector3& v) { MultiTexCoord3(unit, v.x, v.y, v.z); }
    static void MultiTexCoord3(int unit, float x, float y, float z);
    static void MultiTexCoord2(int unit, float x, float y) { MultiTexCoord3(unit, x, y, 0.0f); }
    // Raises OrvaneException "Invalid mode for GL.Begin" for a mode not listed above.
    static void Begin(int mode);
    static void End();

    static void LoadOrtho();
    // Over the current camera's pixel rectangle; nothing without a current camera.
    static void LoadPixelMatrix();
    static void LoadPixelMatrix(float left, float right, float bottom, float top);
    static void Viewport(const Rect& pixelRect);
    static void LoadProjectionMatrix(const Matrix4x4& matrix);
    static void LoadIdentity();
    static Matrix4x4 get_modelview();
    static void set_modelview(const Matrix4x4& matrix);
    // Replaces the world matrix.
    static void MultMatrix(const Matrix4x4& matrix);
    static void PushMatrix();
    static void PopMatrix();
    static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

    static bool get_wireframe();
    static void set_wireframe(bool value);
    static bool get_sRGBWrite();
    static void set_sRGBWrite(bool value);
    static bool get_invertCulling();
    static void set_invertCulling(bool value);
    static void SetRevertBackfacing(bool revert) { set_invertCulling(revert); }

    static void Clear(bool clearDepth, bool clearColor, const OrvaneEngine::Color& backgroundColor, float depth = 1.0f);
    // The camera's skybox over the bound target (depth and stencil cleared first when asked);
    // nothing for a null or destroyed camera or one without a skybox material.
    static void ClearWithSkybox(bool clearDepth, const CameraRef& camera);
    static void InvalidateState();
    static void IssuePluginEvent(int eventId);
    // A null callback raises ArgumentException.
    static void IssuePluginEvent(intptr_t callback, int eventId);
    static void RenderTargetBarrier();
};

// Gizmos: scene visualisation for editing tools; in the player every drawing call does
// nothing, the colour reads white and the matrix the identity whatever is set.
struct Gizmos
{
    static void DrawLine(const Vector3&, const Vector3&) {}
    static void DrawRay(const Vector3& from, const Vector3& direction) { DrawLine(from, from + direction); }
    static void DrawRay(const Ray& ray) { DrawLine(ray.get_origin(), ray.get_origin() + ray.get_direction()); }
    static void DrawWireSphere(const Vector3&, float) {}
    static void DrawSphere(const Vector3&, float) {}
    static void DrawWireCube(const Vector3&, const Vector3&) {}
    static void DrawCube(const Vector3&, const Vector3&) {}
    // Sub-mesh -1 draws every sub-mesh; the shorter forms place the mesh at the origin,
    // unrotated and unscaled.
    static void DrawMesh(const Mesh&, int, const Vector3&, const Quaternion&, const Vector3&) {}
    static void DrawMesh(const Mesh& mesh, const Vector3& position = Vector3(0, 0, 0),
                         const Quaternion& rotation = Quaternion::get_identity(),
                         const Vector3& scale = Vector3(1, 1, 1))
    {
        DrawMesh(mesh, -1, position, rotation, scale);
    }
    static void DrawMesh(const Mesh& mesh, int subMesh, const Vector3& position = Vector3(0, 0, 0),
                         const Quaternion& rotation = Quaternion::get_identity())
    {
        DrawMesh(mesh, subMesh, position, rotation, Vector3(1, 1, 1));
    }
    static void DrawWireMesh(const Mesh&, int, const Vector3&, const Quaternion&, const Vector3&) {}
    static void DrawWireMesh(const Mesh& mesh, const Vector3& position = Vector3(0, 0, 0),
                             const Quaternion& rotation = Quaternion::get_identity(),
                             const Vector3& scale = Vector3(1, 1, 1))
    {
        DrawWireMesh(mesh, -1, position, rotation, scale);
    }
    static void DrawWireMesh(const Mesh& mesh, int subMesh, const Vector3& position = Vector3(0, 0, 0),
                             const Quaternion& rotation = Quaternion::get_identity())
    {
        DrawWireMesh(mesh, subMesh, position, rotation, Vector3(1, 1, 1));
    }
    static void DrawIcon(const Vector3&, const std::string&, bool = true) {}
    // The shorter forms pass border insets 0 and no material.
    static void DrawGUITexture(const Rect&, Texture*, int, int, int, int, Material*) {}
    static void DrawGUITexture(const Rect& screenRect, Texture* texture, Material* material = nullptr)
    {
        DrawGUITexture(screenRect, texture, 0, 0, 0, 0, material);
    }
    static void DrawGUITexture(const Rect& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                               int bottomBorder)
    {
        DrawGUITexture(screenRect, texture, leftBorder, rightBorder, topBorder, bottomBorder, nullptr);
    }
    static void DrawFrustum(const Vector3&, float, float, float, float) {}
    static OrvaneEngine::Color get_color() { return OrvaneEngine::Color(1, 1, 1, 1); }
    static void set_color(const OrvaneEngine::Color&) {}
    static Matrix4x4 get_matrix() { return Matrix4x4::get_identity(); }
    static void set_matrix(const Matrix4x4&) {}
};
} // namespace OrvaneEngine
