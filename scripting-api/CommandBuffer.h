#pragma once
// CommandBuffer: a script's recording of rendering commands, replayed at a camera event or at
// once. Each script object holds one reference on a shared engine buffer; cameras that replay
// it hold their own, so the engine buffer outlives a released script object while attached.
// After Release every member raises "NullReferenceException: GetRef".
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/RenderTargetIdentifier.h"
#include "scripting-api/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderingCommandBuffer;

namespace OrvaneEngine
{
class ComputeBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class ObjectRefBase;
class Texture;
enum class MeshTopology : int;

namespace Rendering
{
class CommandBuffer : public MonoObject
{
public:
    // An empty engine buffer of its own.
    CommandBuffer();
    ~CommandBuffer() override;
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    // A new script object on an engine buffer someone else holds (one more reference).
    static ScriptRef<CommandBuffer> Sharing(RenderingCommandBuffer* buffer);

    void Dispose();
    void Release() { Dispose(); }
    // Null once released.
    RenderingCommandBuffer* NativePtr() const { return m_Buffer; }
    // The engine buffer, or "NullReferenceException: GetRef".
    RenderingCommandBuffer& Native() const;

    std::string get_name() const;
    void set_name(const std::string& name) const;
    int get_sizeInBytes() const;
    void Clear() const;

    // ---- Draws (objects are recorded by instance ID and found again at replay) ----
    void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int submeshIndex = 0,
                  int shaderPass = -1, MaterialPropertyBlock* properties = nullptr) const;
    // Any renderer component by its handle.
    void DrawRenderer(const ObjectRefBase& renderer, Material* material, int submeshIndex = 0,
                      int shaderPass = -1) const;
    void DrawProcedural(const Matrix4x4& matrix, Material* material, int shaderPass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1, MaterialPropertyBlock* properties = nullptr) const;
    // A null or disposed buffer is logged and records nothing.
    void DrawProceduralIndirect(const Matrix4x4& matrix, Material* material, int shaderPass, MeshTopology topology,
                                ComputeBuffer* bufferWithArgs, int argsOffset = 0,
                                MaterialPropertyBlock* properties = nullptr) const;

    // ---- Targets ----
    void SetRenderTarget(const RenderTargetIdentifier& target, int mipLevel = 0, int cubemapFace = -1) const;
    void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth, int mipLevel = 0,
                         int cubemapFace = -1) const;
    // 1 to 8 colours; another count is logged and records nothing.
    void SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors, const RenderTargetIdentifier& depth) const;
    void Blit(Texture* source, const RenderTargetIdentifier& destination, Material* material = nullptr,
              int pass = -1) const;
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
              Material* material = nullptr, int pass = -1) const;
    // Depth bits 0 or fewer: none; 1 to 16: 16-bit; more: 24-bit.
    void GetTemporaryRT(int nameID, int width, int height, int depthBuffer = 0, int filter = 0, int format = 7,
                        int readWrite = 0, int antiAliasing = 1) const;
    void ReleaseTemporaryRT(int nameID) const;
    void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth = 1.0f) const;

    // ---- Global shader values ----
    void SetGlobalFloat(const std::string& name, float value) const;
    void SetGlobalFloat(int nameID, float value) const;
    void SetGlobalVector(const std::string& name, const Vector4& value) const;
    void SetGlobalVector(int nameID, const Vector4& value) const;
    void SetGlobalColor(const std::string& name, const Color& value) const;
    void SetGlobalColor(int nameID, const Color& value) const;
    void SetGlobalMatrix(const std::string& name, const Matrix4x4& value) const;
    void SetGlobalMatrix(int nameID, const Matrix4x4& value) const;
    void SetGlobalTexture(const std::string& name, const RenderTargetIdentifier& value) const;
    void SetGlobalTexture(int nameID, const RenderTargetIdentifier& value) const;
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int mode) const;

    // A native function called with the event ID when the buffer runs; 0 raises
    // "ArgumentException".
    void IssuePluginEvent(intptr_t callback, int eventID) const;

    static void Register();

    static constexpr const char* kNullCallbackMessage = "IssuePluginEvent: the callback is a null function pointer";

private:
    explicit CommandBuffer(RenderingCommandBuffer* shared);

    RenderingCommandBuffer* m_Buffer = nullptr;
};
} // namespace Rendering
} // namespace OrvaneEngine
