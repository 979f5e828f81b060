/*
 * Carries script drawing calls to the engine's renderers, image filters and graphics device. The
 * DrawMesh overloads end in one helper that adds a renderer to be drawn later, while DrawMeshNow
 * draws at once with the channels of the material pass set before it. Shorter overloads fill in
 * defaults and call fuller ones. Script arguments may be null or refer to destroyed objects, so
 * helpers turn them into engine pointers, or raise, before the engine is called. Render target
 * calls convert the script's buffers, have them checked and then bind them.
 */
#include "scripting-api/Graphics.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Texture.h"

#include <optional>

namespace OrvaneEngine
{
namespace
{
::Texture* NativeTextureOrNull(Texture* texture)
{
    // A script wrapper can outlive its engine texture, so a non-null pointer is not enough. A
    // destroyed texture is passed on as null, just like no texture at all.
    return texture != nullptr && ObjectRefBase::IsNativeObjectAlive(texture) ? &texture->NativeTexture() : nullptr;
}

Orvane::Material* NativeMaterialOf(Material* material)
{
    return material != nullptr ? material->Native() : nullptr;
}

Orvane::Material& MaterialOrRaise(Material* material)
{
    // One test covers two cases, a null wrapper and a wrapper whose Native() is null, so callers
    // can use the returned reference without checking again.
    Orvane::Material* native = NativeMaterialOf(material);
    if (native == nullptr)
        ::Scripting::RaiseArgumentException("material is null");
    return *native;
}

// The full form both DrawMesh families end in.
void QueueMesh(const Mesh& mesh, const Matrix4x4f& matrix, Material* material, int layer, const CameraRef& camera,
               int submeshIndex, MaterialPropertyBlock* properties, int castShadows, bool receiveShadows,
               const TransformRef& probeAnchor)
{
    ::Mesh* nativeMesh = mesh ? &mesh.Native() : nullptr;
    ::Camera* nativeCamera = camera ? &camera.Native() : nullptr;
    // A missing mesh, camera or material is handed on as null, not raised as an error; the engine
    // call may then return no renderer.
    Orvane::Material* nativeMaterial = NativeMaterialOf(material);
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(matrix, nativeMesh, PPtr<Orvane::Material>(nativeMaterial), layer, castShadows,
                                    receiveShadows, submeshIndex, nativeCamera);
    // Without a renderer there is nothing to attach the anchor or the properties to.
    if (renderer == nullptr)
        return;
    if (probeAnchor)
    {
        PPtr<Transform> anchor;
        // The anchor is stored by instance ID, so the transform itself is not touched here.
        anchor.SetInstanceID(probeAnchor.GetInstanceID());
        renderer->SetProbeAnchorReference(anchor);
    }
    if (properties != nullptr)
    {
        // A copy now: later changes to the block in this frame do not reach this draw.
        ShaderPropertySheet& sheet = properties->Sheet();
        sheet.ComputeHash();
        renderer->CopyCustomPropertiesFrom(sheet);
    }
}

// An immediate draw names no material, so it depends on the pass set last. With none set, this
// logs an error and returns null, and the caller must leave without drawing.
const ChannelAssigns* ChannelsOfLastSetPass()
{
    const ChannelAssigns* channels = Material::GetPassChannels();
    if (channels == nullptr)
        ErrorString(Graphics::kNoSetPassMessage);
    return channels;
}

::Mesh& MeshOrRaise(const Mesh& mesh)
{
    // A missing mesh raises here, unlike in QueueMesh, because the immediate draw takes the mesh
    // by reference.
    if (!mesh)
        ::Scripting::RaiseNullException("%s", "");
    return mesh.Native();
}

void SetBufferTargets(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth, int mipLevel,
                      int face)
{
    // The check comes before the bind so that it sees the buffers while the old targets are still
    // in place.
    CheckRenderBuffersFromScript(count, colors, &depth);
    SetRenderTargetFromScript(count, colors, &depth, mipLevel, face);
}

void CheckLoadActionValid(RenderBufferLoadAction action, const char* bufferKind)
{
    // An enum can hold a number outside its named values, so the value itself is tested. The
    // numbering differs from the store actions: 1 is refused here but means DontCare there.
    if (action != RenderBufferLoadAction::Load && action != RenderBufferLoadAction::DontCare)
        ::Scripting::RaiseArgumentException("Bad %s load action %d: only Load (0) and DontCare (2) can be requested",
                                            bufferKind, static_cast<int>(action));
}

void CheckStoreActionValid(RenderBufferStoreAction action, const char* bufferKind)
{
    if (action != RenderBufferStoreAction::Store && action != RenderBufferStoreAction::DontCare)
        ::Scripting::RaiseArgumentException("Bad %s store action %d: only Store (0) and DontCare (1) can be requested",
                                            bufferKind, static_cast<int>(action));
}
} // namespace

// ---- Queued draws ----

void Graphics::DrawMesh(const Mesh& mesh, const Vector3& position, const Quaternion& rotation, Material* material,
                        int layer, const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties,
                        ShadowCastingMode castShadows, bool receiveShadows, const TransformRef& probeAnchor)
{
    Matrix4x4f matrix;
    // Built from position and rotation alone, with no scale; a scaled draw needs one of the matrix
    // overloads.
    matrix.SetTR(ToNative(position), ToNative(rotation));
    QueueMesh(mesh, matrix, material, layer, camera, submeshIndex, properties, static_cast<int>(castShadows),
              receiveShadows, probeAnchor);
}

void Graphics::DrawMesh(const Mesh& mesh, const Vector3& position, const Quaternion& rotation, Material* material,
                        int layer, const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties,
                        bool castShadows, bool receiveShadows)
{
    // Passing the enum selects the other overload, so this does not call itself. The bool can
    // express just On and Off; another shadow mode has to come through the enum form. No probe
    // anchor is given, so the default applies.
    DrawMesh(mesh, position, rotation, material, layer, camera, submeshIndex, properties,
             castShadows ? ShadowCastingMode::On : ShadowCastingMode::Off, receiveShadows);
}

void Graphics::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int layer,
                        const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties,
                        ShadowCastingMode castShadows, bool receiveShadows, const TransformRef& probeAnchor)
{
    // The matrix is used as the caller built it, so any scale or skew in it reaches the renderer.
    QueueMesh(mesh, ToNative(matrix), material, layer, camera, submeshIndex, properties, static_cast<int>(castShadows),
              receiveShadows, probeAnchor);
}

void Graphics::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int layer,
                        const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties, bool castShadows,
                        bool receiveShadows)
{
    DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, properties,
             castShadows ? ShadowCastingMode::On : ShadowCastingMode::Off, receiveShadows);
}

// ---- Immediate draws ----

void Graphics::DrawMeshNow(const Mesh& mesh, const Vector3& position, const Quaternion& rotation, int materialIndex)
{
    // The pass is checked before the mesh: with no pass set, a null mesh leads to a logged error
    // and not to an exception.
    const ChannelAssigns* channels = ChannelsOfLastSetPass();
    if (channels == nullptr)
        return;
    DrawUtil::DrawMesh(*channels, MeshOrRaise(mesh), ToNative(position), ToNative(rotation), materialIndex);
}

void Graphics::DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int materialIndex)
{
    const ChannelAssigns* channels = ChannelsOfLastSetPass();
    if (channels == nullptr)
        return;
    DrawUtil::DrawMesh(*channels, MeshOrRaise(mesh), ToNative(matrix), materialIndex);
}

void Graphics::DrawProcedural(MeshTopology topology, int vertexCount, int instanceCount)
{
    // The cast keeps the number, so MeshTopology and GfxPrimitiveType must agree value for value.
    // Reordering one alone would draw the wrong primitives.
    DrawUtil::DrawProcedural(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
}

void Graphics::DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs, int argsOffset)
{
    // The wrapper may exist without an engine buffer behind it, so both are tested. Either case is
    // logged and the draw skipped; nothing is thrown.
    if (bufferWithArgs == nullptr || bufferWithArgs->NativePtr() == nullptr)
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    DrawUtil::DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), ComputeBuffer::IDOf(bufferWithArgs),
                                     static_cast<uint32_t>(argsOffset));
}

// ---- Screen rectangles ----

void Graphics::DrawTexture(const Rect& screenRect, Texture* texture, Material* material)
{
    // The defaults are filled in stages: zero borders here, then the full source rectangle in the
    // next overload, then the tint in the one after.
    DrawTexture(screenRect, texture, 0, 0, 0, 0, material);
}

void Graphics::DrawTexture(const Rect& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                           int bottomBorder, Material* material)
{
    // Source coordinates are fractions of the texture, so 0, 0, 1, 1 takes in the whole of it.
    DrawTexture(screenRect, texture, Rect(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
                material);
}

void Graphics::DrawTexture(const Rect& screenRect, Texture* texture, const Rect& sourceRect, int leftBorder,
                           int rightBorder, int topBorder, int bottomBorder, Material* material)
{
    // The forms without a colour use 128 in all four channels, alpha included, which is about
    // 0.502 as a float. Passing white to the colour overload is therefore not equivalent: it gives
    // 255 in each.
    const ColorRGBA32 grey(128, 128, 128, 128);
    DrawGUITexture(Rectf(screenRect.get_x(), screenRect.get_y(), screenRect.get_width(), screenRect.get_height()),
                   NativeTextureOrNull(texture),
                   Rectf(sourceRect.get_x(), sourceRect.get_y(), sourceRect.get_width(), sourceRect.get_height()),
                   leftBorder, rightBorder, topBorder, bottomBorder, grey, NativeMaterialOf(material));
}

void Graphics::DrawTexture(const Rect& screenRect, Texture* texture, const Rect& sourceRect, int leftBorder,
                           int rightBorder, int topBorder, int bottomBorder, const Color& color, Material* material)
{
    // The float colour is narrowed to 8 bits per channel here. A null material is allowed and
    // passed on as null.
    DrawGUITexture(Rectf(screenRect.get_x(), screenRect.get_y(), screenRect.get_width(), screenRect.get_height()),
                   NativeTextureOrNull(texture),
                   Rectf(sourceRect.get_x(), sourceRect.get_y(), sourceRect.get_width(), sourceRect.get_height()),
                   leftBorder, rightBorder, topBorder, bottomBorder, ColorRGBA32(ToNative(color)),
                   NativeMaterialOf(material));
}

// ---- Copies ----

void Graphics::Blit(Texture* source, RenderTexture* destination)
{
    ImageFilters::Blit(NativeTextureOrNull(source), RenderTexture::NativeOrNull(destination));
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass)
{
    // Resolved first, so a null material raises before the engine is asked to copy anything.
    Orvane::Material& native = MaterialOrRaise(material);
    ImageFilters::Blit(NativeTextureOrNull(source), RenderTexture::NativeOrNull(destination), &native, pass, true, -1,
                       Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics::Blit(Texture* source, Material* material, int pass)
{
    Orvane::Material& native = MaterialOrRaise(material);
    // Not the same as the overload above with a null destination: both give the engine a null
    // target, but the flag after the pass is false here and true there. Merging the two would
    // change one of them.
    ImageFilters::Blit(NativeTextureOrNull(source), nullptr, &native, pass, false, -1, Vector2f(1.0f, 1.0f),
                       Vector2f(0.0f, 0.0f));
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* destination, Material* material,
                            const std::optional<std::vector<Vector2>>& offsets)
{
    Orvane::Material& native = MaterialOrRaise(material);
    // A null array is an error, but an empty one is not: it goes on with a count of 0 and a null
    // pointer.
    if (!offsets)
        ::Scripting::RaiseArgumentException("offsets is null");
    const std::vector<Vector2f> taps = ToNativeArray(*offsets);
    ImageFilters::BlitMultiTap(NativeTextureOrNull(source), RenderTexture::NativeOrNull(destination), &native,
                               static_cast<int>(taps.size()), taps.empty() ? nullptr : taps.data(), -1);
}

void Graphics::ExecuteCommandBuffer(Rendering::CommandBuffer* buffer)
{
    if (buffer == nullptr)
        ::Scripting::RaiseNullException("GetRef");
    RenderingCommandBuffer& native = buffer->Native();
    // What the buffer runs (a plug-in event's callback) may release the script's reference,
    // the last one: it is held until the run and its release of temporaries are done.
    native.AddRef();
    // The temporary render textures have to outlive the commands that use them, so they are
    // released after the run.
    native.ExecuteCommandBuffer(GetDefaultPassContext());
    native.ReleaseTempRTs();
    // This may drop the last reference, so the buffer must not be used after it.
    native.Release(RenderingCommandBuffer::kMemLabel);
}

// ---- Targets ----

RenderBuffer Graphics::get_activeColorBuffer()
{
    // The texture and the surface are both read from what is active at this moment; ask again
    // after changing the target.
    return RenderBuffer::Of(::RenderTexture::GetActive(0), GetGfxDevice().GetActiveRenderColorSurface(0));
}

RenderBuffer Graphics::get_activeDepthBuffer()
{
    return RenderBuffer::Of(::RenderTexture::GetActive(0), GetGfxDevice().GetActiveRenderDepthSurface());
}

void Graphics::SetRenderTarget(RenderTexture* texture, int mipLevel, CubemapFace face)
{
    // A null or destroyed texture clears the active target, and the caller's mip level and face
    // are then ignored. Returning here also keeps the code below from calling through a null
    // pointer.
    if (RenderTexture::NativeOrNull(texture) == nullptr)
    {
        ::RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    SetRenderTarget(texture->get_colorBuffer(), texture->get_depthBuffer(), mipLevel, face);
}

void Graphics::SetRenderTarget(const RenderBuffer& color, const RenderBuffer& depth, int mipLevel, CubemapFace face)
{
    // A single colour buffer goes as an array of one, so it takes the same check and bind as the
    // array form.
    const ScriptingRenderBuffer colors[1] = {color.ToEngine()};
    SetBufferTargets(1, colors, depth.ToEngine(), mipLevel, static_cast<int>(face));
}

void Graphics::SetRenderTarget(const std::vector<RenderBuffer>& colors, const RenderBuffer& depth)
{
    // This must come before the copy loop, which would otherwise write past the end of the
    // fixed-size array. An empty list is let through with a count of 0, unlike in the
    // RenderTargetSetup form.
    if (colors.size() > RenderTargetSetup::kMaxColorBuffers)
        ::Scripting::RaiseArgumentException("%s", RenderTargetSetup::kTooManyColorsMessage);
    ScriptingRenderBuffer engine[RenderTargetSetup::kMaxColorBuffers];
    for (size_t i = 0; i < colors.size(); ++i)
        engine[i] = colors[i].ToEngine();
    // This form has no mip or face parameter, so it binds mip 0 and face -1, meaning no cube face.
    SetBufferTargets(static_cast<int>(colors.size()), engine, depth.ToEngine(), 0, -1);
}

void Graphics::SetRenderTarget(const RenderTargetSetup& setup)
{
    // The setup is validated in full before anything is converted or bound, so a refused one
    // leaves the current targets alone. The load and store arrays need one entry per colour
    // buffer: two buffers with one load action raise.
    const size_t count = setup.color.size();
    if (count == 0)
        ::Scripting::RaiseArgumentException("Invalid color buffer count for SetRenderTarget: the color array is empty");
    if (count > RenderTargetSetup::kMaxColorBuffers)
        ::Scripting::RaiseArgumentException("%s", RenderTargetSetup::kTooManyColorsMessage);
    if (setup.colorLoad.size() != count)
        ::Scripting::RaiseArgumentException("Color LoadAction and Color RenderBuffer arrays have different sizes");
    if (setup.colorStore.size() != count)
        ::Scripting::RaiseArgumentException("Color StoreAction and Color RenderBuffer arrays have different sizes");
    for (RenderBufferLoadAction action : setup.colorLoad)
        CheckLoadActionValid(action, "color");
    for (RenderBufferStoreAction action : setup.colorStore)
        CheckStoreActionValid(action, "color");
    CheckLoadActionValid(setup.depthLoad, "depth");
    CheckStoreActionValid(setup.depthStore, "depth");
    // The face is a plain integer here, so its range has to be tested: -1 and 5 pass, 6 raises.
    if (setup.cubemapFace < -1 || setup.cubemapFace > 5)
        ::Scripting::RaiseArgumentException("Bad CubemapFace %d: faces are -1 (none) to 5", setup.cubemapFace);

    ScriptingRenderBuffer colors[RenderTargetSetup::kMaxColorBuffers];
    int loads[RenderTargetSetup::kMaxColorBuffers] = {};
    int stores[RenderTargetSetup::kMaxColorBuffers] = {};
    for (size_t i = 0; i < count; ++i)
    {
        // The three arrays run in parallel, so loads[1] and stores[1] apply to colors[1]. Entries
        // from count onwards are not filled from the setup, and count tells the engine where to
        // stop.
        colors[i] = setup.color[i].ToEngine();
        loads[i] = static_cast<int>(setup.colorLoad[i]);
        stores[i] = static_cast<int>(setup.colorStore[i]);
    }
    const ScriptingRenderBuffer depth = setup.depth.ToEngine();
    // Called directly and not through SetBufferTargets, because that helper has no way to pass the
    // load and store actions.
    CheckRenderBuffersFromScript(static_cast<int>(count), colors, &depth);
    SetRenderTargetFromScript(static_cast<int>(count), colors, &depth, setup.mipLevel, setup.cubemapFace, loads, stores,
                              static_cast<int>(setup.depthLoad), static_cast<int>(setup.depthStore));
}

void Graphics::SetRandomWriteTarget(int index, RenderTexture* texture)
{
    ::RenderTexture* native = RenderTexture::NativeOrNull(texture);
    // A null or destroyed texture binds an empty TextureID to the slot without an error.
    GetGfxDevice().SetRandomWriteTargetTexture(index, native != nullptr ? native->GetTextureID() : TextureID());
}

void Graphics::SetRandomWriteTarget(int index, ComputeBuffer* buffer)
{
    // A null buffer throws, whereas the texture overload accepts null.
    if (buffer == nullptr)
        throw System::NullReferenceException("GetRef");
    GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer->GetBufferID());
}

void Graphics::ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

// ---- Vertex lights ----

void Graphics::SetupVertexLights(const std::vector<ObjectRefBase>& lights)
{
    std::vector<const ::Light*> native;
    native.reserve(lights.size());
    // A dead reference, or an object that is not a light, becomes a null entry and is not skipped.
    // Positions and count therefore match the script's array: three lights with the second
    // destroyed give a count of 3 with a null in the middle.
    for (const ObjectRefBase& light : lights)
        native.push_back(light ? dynamic_cast<const ::Light*>(static_cast<::Object*>(light.GetCachedPtr())) : nullptr);
    ::SetupVertexLights(native.data(), static_cast<int>(native.size()), GetDefaultPassContext());
}

void Graphics::Register() {}

void Graphics::ResetForTests()
{
    // The pass channels that DrawMeshNow relies on are read from Material, so the reset is passed
    // on to it.
    Material::ResetForTests();
}
} // namespace OrvaneEngine
