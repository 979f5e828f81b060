#include "scripting-api/GL.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Material.h"

#include <bit>

namespace OrvaneEngine
{
namespace
{
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "script matrices are the engine's sixteen floats");

Matrix4x4f Native(const Matrix4x4& m)
{
    return std::bit_cast<Matrix4x4f>(m);
}

Matrix4x4 Script(const Matrix4x4f& m)
{
    return std::bit_cast<Matrix4x4>(m);
}

GfxPrimitiveType PrimitiveOfMode(int mode)
{
    switch (mode)
    {
    case GL::LINES:
        return kPrimitiveLines;
    case GL::TRIANGLES:
        return kPrimitiveTriangles;
    case GL::TRIANGLE_STRIP:
        return kPrimitiveTriangleStrip;
    case GL::QUADS:
        return kPrimitiveQuads;
    default:
        return kPrimitiveInvalid;
    }
}
} // namespace

void GL::Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL::Color(const OrvaneEngine::Color& c)
{
    GetGfxDevice().ImmediateColor(c.r, c.g, c.b, c.a);
}

void GL::TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

void GL::MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

void GL::Begin(int mode)
{
    const GfxPrimitiveType type = PrimitiveOfMode(mode);
    if (type == kPrimitiveInvalid)
        throw OrvaneException("Invalid mode for GL.Begin");
    GetGfxDevice().ImmediateBegin(type, Material::GetPassChannels());
}

void GL::End()
{
    GetGfxDevice().ImmediateEnd();
}

void GL::LoadOrtho()
{
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, GetGfxDevice());
}

void GL::LoadPixelMatrix()
{
    if (const ::Camera* camera = GetRenderManager().GetCurrentCamera())
        ::LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, false);
}

void GL::LoadPixelMatrix(float left, float right, float bottom, float top)
{
    ::LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, false);
}

void GL::Viewport(const Rect& pixelRect)
{
    SetGLViewport(Rectf(pixelRect.get_x(), pixelRect.get_y(), pixelRect.get_width(), pixelRect.get_height()));
}

void GL::LoadProjectionMatrix(const Matrix4x4& matrix)
{
    GetGfxDevice().SetProjectionMatrix(Native(matrix));
}

void GL::LoadIdentity()
{
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity);
}

Matrix4x4 GL::get_modelview()
{
    return Script(GetGfxDevice().GetWorldViewMatrix());
}

void GL::set_modelview(const Matrix4x4& matrix)
{
    GetGfxDevice().SetViewMatrix(Native(matrix));
}

void GL::MultMatrix(const Matrix4x4& matrix)
{
    GetGfxDevice().SetWorldMatrix(Native(matrix));
}

void GL::PushMatrix()
{
    PushDeviceMatrices(GetGfxDevice());
}

void GL::PopMatrix()
{
    PopDeviceMatrices(GetGfxDevice());
}

Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture)
{
    return Script(GetGfxDevice().CalculateDeviceProjectionMatrix(
        Native(projection), GetGraphicsCaps().usesOpenGLClipSpace, renderIntoTexture));
}

bool GL::get_wireframe()
{
    return GetGfxDevice().GetWireframe();
}

void GL::set_wireframe(bool value)
{
    GetGfxDevice().SetWireframe(value);
}

bool GL::get_sRGBWrite()
{
    return GetGfxDevice().GetSRGBWrite();
}

void GL::set_sRGBWrite(bool value)
{
    GetGfxDevice().SetSRGBWrite(value);
}

bool GL::get_invertCulling()
{
    return GetGfxDevice().GetUserBackfaceMode();
}

void GL::set_invertCulling(bool value)
{
    GetGfxDevice().SetUserBackfaceMode(value);
}

void GL::Clear(bool clearDepth, bool clearColor, const OrvaneEngine::Color& backgroundColor, float depth)
{
    uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    if (clearDepth)
        flags |= kGfxClearDepthStencil;
    GraphicsHelper::Clear(flags, ColorRGBAf(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a),
                          depth, 0, GetDefaultPassContext());
}

void GL::ClearWithSkybox(bool clearDepth, const CameraRef& camera)
{
    ::ClearWithSkybox(clearDepth, camera ? &camera.Native() : nullptr);
}

void GL::InvalidateState()
{
    GfxDevice& device = GetGfxDevice();
    // Invalidating forgets the matrices too; a script expects to keep drawing with its own.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    device.InvalidateState();
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
}

void GL::IssuePluginEvent(int eventId)
{
    GetGfxDevice().InsertCustomMarker(eventId);
}

void GL::IssuePluginEvent(intptr_t callback, int eventId)
{
    if (callback == 0)
        throw System::ArgumentException("Null callback specified.");
    GetGfxDevice().InsertCustomMarkerCallback(reinterpret_cast<void (*)(int)>(callback), eventId);
}

void GL::RenderTargetBarrier()
{
    GetGfxDevice().RenderTargetBarrier();
}
} // namespace OrvaneEngine
