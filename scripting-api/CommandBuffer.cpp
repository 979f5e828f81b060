#include "scripting-api/CommandBuffer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Texture.h"

namespace OrvaneEngine::Rendering
{
namespace
{
// A source texture of a blit: type 15 marks an object that is not a render target.
constexpr int kBlitSourceObjectType = 15;

Orvane::Material* NativeMaterialOrNull(Material* material)
{
    return material != nullptr ? material->Native() : nullptr;
}

const ShaderPropertySheet* SheetOrNull(const MaterialPropertyBlock* properties)
{
    return properties != nullptr ? &properties->Sheet() : nullptr;
}
} // namespace

// ---- Life cycle ----

CommandBuffer::CommandBuffer() : m_Buffer(RenderingCommandBuffer::Create()) {}

CommandBuffer::CommandBuffer(RenderingCommandBuffer* shared) : m_Buffer(shared)
{
    if (m_Buffer != nullptr)
        m_Buffer->AddRef();
}

CommandBuffer::~CommandBuffer()
{
    Dispose();
}

ScriptRef<CommandBuffer> CommandBuffer::Sharing(RenderingCommandBuffer* buffer)
{
    return ScriptRef<CommandBuffer>(new CommandBuffer(buffer));
}

void CommandBuffer::Dispose()
{
    RenderingCommandBuffer* buffer = m_Buffer;
    m_Buffer = nullptr;
    if (buffer != nullptr)
        buffer->Release(RenderingCommandBuffer::kMemLabel);
}

RenderingCommandBuffer& CommandBuffer::Native() const
{
    if (m_Buffer == nullptr)
        ::Scripting::RaiseNullException("GetRef");
    return *m_Buffer;
}

std::string CommandBuffer::get_name() const
{
    return Native().GetName();
}

void CommandBuffer::set_name(const std::string& name) const
{
    Native().SetName(name);
}

int CommandBuffer::get_sizeInBytes() const
{
    return static_cast<int>(Native().GetBuffer().GetSize());
}

void CommandBuffer::Clear() const
{
    Native().ClearCommands();
}

// ---- Draws ----

void CommandBuffer::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int submeshIndex,
                             int shaderPass, MaterialPropertyBlock* properties) const
{
    RenderingCommandBuffer& buffer = Native();
    ::Mesh* native = mesh ? &mesh.Native() : nullptr;
    buffer.AddDrawMesh(ToNative(matrix), native, NativeMaterialOrNull(material), submeshIndex, shaderPass,
                       SheetOrNull(properties));
}

void CommandBuffer::DrawRenderer(const ObjectRefBase& renderer, Material* material, int submeshIndex,
                                 int shaderPass) const
{
    RenderingCommandBuffer& buffer = Native();
    buffer.AddDrawRenderer(renderer ? renderer.GetInstanceID() : 0, NativeMaterialOrNull(material), submeshIndex,
                           shaderPass);
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, Material* material, int shaderPass, MeshTopology topology,
                                   int vertexCount, int instanceCount, MaterialPropertyBlock* properties) const
{
    RenderingCommandBuffer& buffer = Native();
    buffer.AddDrawProcedural(ToNative(matrix), NativeMaterialOrNull(material), shaderPass,
                             static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount,
                             SheetOrNull(properties));
}

void CommandBuffer::DrawProceduralIndirect(const Matrix4x4& matrix, Material* material, int shaderPass,
                                           MeshTopology topology, ComputeBuffer* bufferWithArgs, int argsOffset,
                                           MaterialPropertyBlock* properties) const
{
    RenderingCommandBuffer& buffer = Native();
    if (bufferWithArgs == nullptr || bufferWithArgs->NativePtr() == nullptr)
    {
        ErrorString("CommandBuffer.DrawProceduralIndirect with null buffer");
        return;
    }
    buffer.AddDrawProceduralIndirect(ToNative(matrix), NativeMaterialOrNull(material), shaderPass,
                                     static_cast<GfxPrimitiveType>(topology), ComputeBuffer::IDOf(bufferWithArgs),
                                     argsOffset, SheetOrNull(properties));
}

// ---- Targets ----

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int mipLevel, int cubemapFace) const
{
    Native().AddSetRenderTarget(target.ToEngine(), mipLevel, cubemapFace);
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth,
                                    int mipLevel, int cubemapFace) const
{
    const RenderTextureParam colors[1] = {color.ToEngine()};
    Native().AddSetRenderTarget(1, colors, depth.ToEngine(), mipLevel, cubemapFace);
}

void CommandBuffer::SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors,
                                    const RenderTargetIdentifier& depth) const
{
    RenderingCommandBuffer& buffer = Native();
    if (colors.empty() || colors.size() > 8)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    RenderTextureParam slots[8];
    for (RenderTextureParam& slot : slots)
    {
        slot.builtinType = kBlitSourceObjectType;
        slot.nameID = -1;
        slot.instanceID = 0;
    }
    for (size_t i = 0; i < colors.size(); ++i)
        slots[i] = colors[i].ToEngine();
    buffer.AddSetRenderTarget(static_cast<int>(colors.size()), slots, depth.ToEngine(), 0, -1);
}

void CommandBuffer::Blit(Texture* source, const RenderTargetIdentifier& destination, Material* material, int pass) const
{
    RenderingCommandBuffer& buffer = Native();
    RenderTextureParam from;
    from.builtinType = kBlitSourceObjectType;
    from.nameID = -1;
    from.instanceID = source != nullptr && ObjectRefBase::IsNativeObjectAlive(source)
                          ? source->m_InstanceID.load(std::memory_order_relaxed)
                          : 0;
    buffer.AddBlitRenderTarget(from, destination.ToEngine(), NativeMaterialOrNull(material), pass);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                         Material* material, int pass) const
{
    RenderingCommandBuffer& buffer = Native();
    buffer.AddBlitRenderTarget(source.ToEngine(), destination.ToEngine(), NativeMaterialOrNull(material), pass);
}

void CommandBuffer::GetTemporaryRT(int nameID, int width, int height, int depthBuffer, int filter, int format,
                                   int readWrite, int antiAliasing) const
{
    RenderingCommandBuffer& buffer = Native();
    const DepthBufferFormat depth =
        depthBuffer <= 0 ? kDepthFormatNone : (depthBuffer <= 16 ? kDepthFormat16 : kDepthFormat24);
    buffer.AddGetTempRT(nameID, width, height, depth, static_cast<RenderTextureFormat>(format),
                        static_cast<TextureFilterMode>(filter), readWrite, antiAliasing);
}

void CommandBuffer::ReleaseTemporaryRT(int nameID) const
{
    Native().AddReleaseTempRT(nameID);
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth) const
{
    RenderingCommandBuffer& buffer = Native();
    const uint32_t flags = (clearColor ? kGfxClearColor : 0u) | (clearDepth ? kGfxClearDepthStencil : 0u);
    buffer.AddClearRenderTarget(flags, ToNative(backgroundColor), depth, 0);
}

// ---- Global shader values ----

void CommandBuffer::SetGlobalFloat(const std::string& name, float value) const
{
    SetGlobalFloat(Shader::PropertyToID(name), value);
}

void CommandBuffer::SetGlobalFloat(int nameID, float value) const
{
    Native().AddSetGlobalFloat(nameID, value);
}

void CommandBuffer::SetGlobalVector(const std::string& name, const Vector4& value) const
{
    SetGlobalVector(Shader::PropertyToID(name), value);
}

void CommandBuffer::SetGlobalVector(int nameID, const Vector4& value) const
{
    Native().AddSetGlobalVector(nameID, ToNative(value));
}

void CommandBuffer::SetGlobalColor(const std::string& name, const Color& value) const
{
    SetGlobalColor(Shader::PropertyToID(name), value);
}

void CommandBuffer::SetGlobalColor(int nameID, const Color& value) const
{
    Native().AddSetGlobalVector(nameID, Vector4f(value.r, value.g, value.b, value.a));
}

void CommandBuffer::SetGlobalMatrix(const std::string& name, const Matrix4x4& value) const
{
    SetGlobalMatrix(Shader::PropertyToID(name), value);
}

void CommandBuffer::SetGlobalMatrix(int nameID, const Matrix4x4& value) const
{
    Native().AddSetGlobalMatrix(nameID, ToNative(value));
}

void CommandBuffer::SetGlobalTexture(const std::string& name, const RenderTargetIdentifier& value) const
{
    SetGlobalTexture(Shader::PropertyToID(name), value);
}

void CommandBuffer::SetGlobalTexture(int nameID, const RenderTargetIdentifier& value) const
{
    Native().AddSetGlobalTexture(nameID, value.ToEngine());
}

void CommandBuffer::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int mode) const
{
    Native().AddSetShadowSamplingMode(shadowMap.ToEngine(), mode);
}

void CommandBuffer::IssuePluginEvent(intptr_t callback, int eventID) const
{
    RenderingCommandBuffer& buffer = Native();
    if (callback == 0)
        ::Scripting::RaiseArgumentException("%s", kNullCallbackMessage);
    buffer.AddIssuePluginEvent(reinterpret_cast<RenderingCommandBuffer::PluginEventCallback>(callback), eventID);
}

void CommandBuffer::Register()
{
    EngineClassBuilder("OrvaneEngine.Rendering", "CommandBuffer").CppType<CommandBuffer>();
}
} // namespace OrvaneEngine::Rendering
