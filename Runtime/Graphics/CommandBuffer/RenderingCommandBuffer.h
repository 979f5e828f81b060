#pragma once
// RenderingCommandBuffer: rendering commands recorded once by scripts (draws, render targets,
// clears, temporary render textures, global shader values, plug-in events) as packed records
// in one growable block, replayed at a point of a camera's or a light's rendering or at once.
// Every object a command names is looked up when it runs; a missing one skips the command.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/GrowableBuffer.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane
{
class Material;
}
class Mesh;
class RenderTexture;
class ShaderPropertySheet;
class Texture;
struct ShaderPassContext;

// A render target as scripts name it: a built-in target (1 to 14), a temporary texture by name,
// or a render texture by instance id (name -1).
struct RenderTextureParam
{
    int32_t builtinType = 0;
    int32_t nameID = -1;
    int32_t instanceID = 0;
};

enum RenderCommandType : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh,
    kRenderCommandDrawProcedural,
    kRenderCommandDrawProceduralIndirect,
    kRenderCommandSetRenderTarget,
    kRenderCommandSetRenderTargetBuffers,
    kRenderCommandBlitRenderTarget,
    kRenderCommandClearRenderTarget,
    kRenderCommandGetTemporaryRT,
    kRenderCommandReleaseTemporaryRT,
    kRenderCommandSetGlobalFloat,
    kRenderCommandSetGlobalVector,
    kRenderCommandSetGlobalMatrix,
    kRenderCommandSetGlobalTexture,
    kRenderCommandSetShadowSamplingMode,
    kRenderCommandIssuePluginEvent,
    kRenderCommandCount,
};

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    using PluginEventCallback = void (*)(int);
    struct TemporaryRT
    {
        int32_t nameID;
        RenderTexture* texture;
    };

    // Buffers are made with this label and released with it (Release(kMemLabel)).
    static constexpr MemLabelIdentifier kMemLabel = kMemDefault;
    static RenderingCommandBuffer* Create();

    RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    ~RenderingCommandBuffer() override;

    // ---- Recording (objects by instance id, 0 for none) ----
    void AddDrawRenderer(int rendererID, Orvane::Material* material, int subMeshIndex, int pass);
    void AddDrawMesh(const Matrix4x4f& matrix, Mesh* mesh, Orvane::Material* material, int subMeshIndex, int pass,
                     const ShaderPropertySheet* properties);
    void AddDrawProcedural(const Matrix4x4f& matrix, Orvane::Material* material, int pass, GfxPrimitiveType topology,
                           int vertexCount, int instanceCount, const ShaderPropertySheet* properties);
    void AddDrawProceduralIndirect(const Matrix4x4f& matrix, Orvane::Material* material, int pass,
                                   GfxPrimitiveType topology, ComputeBufferID bufferID, int argsOffset,
                                   const ShaderPropertySheet* properties);
    void AddSetRenderTarget(const RenderTextureParam& target, int mipLevel, int cubeFace);
    void AddSetRenderTarget(int count, const RenderTextureParam* colors, const RenderTextureParam& depth, int mipLevel,
                            int cubeFace);
    void AddBlitRenderTarget(const RenderTextureParam& source, const RenderTextureParam& destination,
                             Orvane::Material* material, int pass);
    void AddClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
    void AddGetTempRT(int nameID, int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                      TextureFilterMode filter, int readWrite, int antiAliasing);
    void AddReleaseTempRT(int nameID);
    void AddSetGlobalFloat(int nameID, float value);
    void AddSetGlobalVector(int nameID, const Vector4f& value);
    void AddSetGlobalMatrix(int nameID, const Matrix4x4f& value);
    void AddSetGlobalTexture(int nameID, const RenderTextureParam& texture);
    void AddSetShadowSamplingMode(const RenderTextureParam& shadowMap, int mode);
    // The stream keeps the callback's ID in the plug-in event table; an ID the table does not
    // know when the command runs is logged once and skipped.
    void AddIssuePluginEvent(PluginEventCallback callback, int eventID);
    // Empties the commands, keeping the memory and the temporary-texture list.
    void ClearCommands() { m_Buffer.Clear(); }

    // ---- Execution ----
    // Runs the commands on the current device; the targets, matrices and the context's stencil
    // flag are as before afterwards.
    void ExecuteCommandBuffer(ShaderPassContext& passContext);
    // Hands every temporary texture of the last runs back to the pool.
    void ReleaseTempRTs();
    // The texture a target names; false (texture null) with a warning once when it names none.
    bool GetAndCheckRT(const RenderTextureParam& target, const char* context, RenderTexture*& texture);

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const GrowableBuffer& GetBuffer() const { return m_Buffer; }
    const std::vector<TemporaryRT>& GetTempRTs() const { return m_TempRTs; }

    // Tests only: messages logged once may be logged again.
    static void ResetLoggedMessagesForTests();

private:
    void WriteCommand(RenderCommandType type) { m_Buffer.WriteValueType(static_cast<int32_t>(type)); }
    void WriteTarget(const RenderTextureParam& target);
    void WriteSheet(const ShaderPropertySheet* properties);

    GrowableBuffer m_Buffer{256, 8192};
    std::vector<TemporaryRT> m_TempRTs;
    std::string m_Name = "Unnamed command buffer";
};
