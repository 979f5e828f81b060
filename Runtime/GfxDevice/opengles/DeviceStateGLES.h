#pragma once
// DeviceStateGLES: the OpenGL ES device's own view of its state: texture units with their
// sampler states, the program it made current, the interned pipeline state objects and the
// requested viewport, scissor and sRGB state. The gles:: functions apply texture and program
// changes through it with redundancy checks.
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

class ApiGLES;
class ConstantBuffersGLES;
class GfxContextGLES;
class GlslGpuProgramGLES;
class GpuProgramParameters;

// Interned state objects: the engine description (the base), then its GL translation.
struct DeviceDepthStateGLES : DeviceDepthState
{
    uint32_t depthFunc = 0;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    uint16_t stencilFuncFront = 0, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint16_t stencilFuncBack = 0, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};

struct DeviceBlendStateGLES : DeviceBlendState
{
    enum
    {
        kFeatureMinMax = 1,   // an equation is minimum or maximum
        kFeatureAdvanced = 2, // an equation is an advanced one
    };
    uint16_t srcBlend = 0, dstBlend = 0, srcBlendAlpha = 0, dstBlendAlpha = 0;
    uint16_t blendOp = 0, blendOpAlpha = 0;
    uint8_t features = 0;
};

struct DeviceRasterStateGLES : DeviceRasterState
{
};

struct TextureUnitStateGLES
{
    uint32_t texture = 0xFFFFFFFFu;
    BuiltinSamplerState samplerState = kSamplerNone;
    TextureDimension dimension = kTexDimNone;
};

// Orders state objects by the bytes of their engine description.
template<typename T>
struct DeviceStateBytewiseLess
{
    using is_transparent = void;
    bool operator()(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) const
    {
        return std::memcmp(&a->sourceState, &b->sourceState, sizeof(a->sourceState)) < 0;
    }
};

struct DeviceStateGLES
{
    enum
    {
        kTextureUnits = 32,
        kBuiltinSamplers = 4,
        kTransformWorld = 1,
        kTransformView = 2,
        kTransformProjection = 4,
        kTransformAll = 7,
    };

    ApiGLES* api = nullptr;
    // The device's uniform-block copies: programs write their block members here.
    ConstantBuffersGLES* constantBuffers = nullptr;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t transformDirty = kTransformAll;
    TextureUnitStateGLES textureUnits[kTextureUnits];
    uint32_t textureUnitsUsed = 0;
    int32_t activeTextureUnit = -1;
    uint32_t builtinSamplers[kBuiltinSamplers] = {};
    GlslGpuProgramGLES* activeProgram = nullptr;
    const GpuProgramParameters* activeParams = nullptr;
    const void* activeConstantBufferList = nullptr;
    const DeviceDepthStateGLES* depthState = nullptr;
    const DeviceStencilStateGLES* stencilState = nullptr;
    const DeviceBlendStateGLES* blendState = nullptr;
    const DeviceRasterStateGLES* rasterState = nullptr;
    std::set<std::unique_ptr<DeviceDepthStateGLES>, DeviceStateBytewiseLess<DeviceDepthStateGLES>> depthStates;
    std::set<std::unique_ptr<DeviceStencilStateGLES>, DeviceStateBytewiseLess<DeviceStencilStateGLES>> stencilStates;
    std::set<std::unique_ptr<DeviceBlendStateGLES>, DeviceStateBytewiseLess<DeviceBlendStateGLES>> blendStates;
    std::set<std::unique_ptr<DeviceRasterStateGLES>, DeviceStateBytewiseLess<DeviceRasterStateGLES>> rasterStates;
    const DeviceDepthStateGLES* defaultDepthState = nullptr;
    const DeviceBlendStateGLES* noColorWriteBlendState = nullptr;
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    int32_t stencilRef = -1;
    bool backfaceMode = false;
    bool scissorEnabled = false;
    bool requestedSRGBWrite = false;
    int32_t appliedSRGBWrite = -1;
    int32_t targetIsLinear = -1;

    // Random-write targets of draws: a slot holds an image or a storage buffer.
    enum
    {
        kRandomWriteSlots = 8,
        kBarrierTypes = 13,
    };
    int32_t randomWriteMaxIndex = -1;
    TextureID randomWriteImages[kRandomWriteSlots];
    ComputeBufferID randomWriteBuffers[kRandomWriteSlots];
    // Memory barriers: the counter value at each kind's last barrier.
    uint64_t lastBarrier[kBarrierTypes] = {};
    uint64_t barrierCounter = 1;
    uint32_t pendingBarriers = 0;
    uint32_t barrierMask = 0x3C2F;
};

// The device's record, once the device exists (null before).
extern DeviceStateGLES* g_DeviceStateGLES;

namespace gles
{
// One interned object per distinct description, owned by the state record.
const DeviceDepthStateGLES* CreateDepthState(DeviceStateGLES& state, const GfxDepthState& desc);
const DeviceStencilStateGLES* CreateStencilState(DeviceStateGLES& state, const GfxStencilState& desc);
const DeviceBlendStateGLES* CreateBlendState(DeviceStateGLES& state, const GfxBlendState& desc);
const DeviceRasterStateGLES* CreateRasterState(DeviceStateGLES& state, const GfxRasterState& desc);
// The default depth state and the no-colour-write blend state (the device's common state).
void InitCommonState(DeviceStateGLES& state);

void UseGLSLProgram(DeviceStateGLES& state, uint32_t program, bool hasPatches, int patchVertices);
void SetTexture(DeviceStateGLES& state, uint32_t unit, TextureDimension dimension, uint32_t texture,
                BuiltinSamplerState samplerState);
void Invalidate(TextureUnitStateGLES& unit);
void InvalidatePipelineStates(const GfxContextGLES& context, DeviceStateGLES& state);
void Invalidate(const GfxContextGLES& context, DeviceStateGLES& state);
// Deletes the built-in sampler objects (with the device).
void ReleaseBuiltinSamplers(DeviceStateGLES& state);
} // namespace gles
