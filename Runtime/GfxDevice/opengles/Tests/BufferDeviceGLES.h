/*
 * Registers itself as the real device for as long as it lives, and keeps what it is given in
 * public lists for a test to read. Constant buffer and compute bindings accumulate over calls,
 * while a SetTextures call replaces the previous stage and list.
 */
#pragma once
// Test device: the null device with the GLES device's buffers (so default vertex data and
// vertex streams have GL names), recording the bindings a program hands to its device.
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <vector>

class BufferDeviceGLES : public GfxDeviceNull
{
public:
    struct ComputeBinding
    {
        uint32_t id;
        int binding, counterBinding, counterOffset;
    };

    BufferDeviceGLES() { SetRealGfxDevice(this); }
    ~BufferDeviceGLES() override
    {
        // Must precede the unregistering: the default vertex buffers are released while this
        // device is still the real one and its DeleteBuffer can still be reached.
        ReleaseDefaultVertexBuffers();
        SetRealGfxDevice(nullptr);
    }

    GfxBuffer* CreateVertexBuffer() override { return new VertexBufferGLES(); }
    GfxBuffer* CreateIndexBuffer() override { return new IndexBufferGLES(); }
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t) override
    {
        // The cast is unchecked, so buffer must come from one of the two Create methods above.
        static_cast<DrawBufferBaseGLES*>(buffer)->Update(mode, label, size, data);
    }
    void DeleteBuffer(GfxBuffer* buffer) override { delete buffer; }

    void SetConstantBufferInfo(int nameId, int size) override { constantBuffers.push_back({nameId, size}); }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* list) override
    {
        textureStage = stage;
        // Copies the entries, so the caller's array need not outlive the call.
        textures.assign(list, list + count);
    }
    void SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset) override
    {
        computeBuffers.push_back({id.m_ID, binding, counterBinding, counterOffset});
    }

    std::vector<std::pair<int, int>> constantBuffers;
    ShaderType textureStage = kShaderNone;
    std::vector<GfxTextureParam> textures;
    std::vector<ComputeBinding> computeBuffers;
};
