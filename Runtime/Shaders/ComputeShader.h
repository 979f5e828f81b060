#pragma once
// What a compute shader's variant says about its kernels: the constant buffers, textures,
// samplers, read buffers and random-write targets each kernel binds, and the values of each
// constant buffer. The device fills the bind points from the compiled program where the
// variant left them open.
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstdint>
#include <vector>

struct ComputeBufferCounter
{
    int32_t bindpoint = -1;
    int32_t offset = -1;
};

struct ComputeShaderResource
{
    Prismel::FastPropertyName name;
    Prismel::FastPropertyName generatedName;
    int32_t bindPoint = 0;
    ComputeBufferCounter counter;
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0; // built-in sampler state (4: the texture's own)
    int32_t bindPoint = 0;
};

// A value: inside a constant buffer `offset` is its byte offset; a loose uniform of a
// program keeps its location there.
struct ComputeShaderParam
{
    Prismel::FastPropertyName name;
    int32_t type = 0; // a ShaderParamType
    int32_t offset = 0;
    int32_t arraySize = 1;
    int32_t rowCount = 1;
    int32_t colCount = 1;
};

struct ComputeShaderCB
{
    Prismel::FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
};

struct ComputeShaderKernel
{
    Prismel::FastPropertyName name;
    std::vector<ComputeShaderResource> cbs; // bind point per constant buffer the kernel uses
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers; // one per texture
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers; // random-write buffers and images
    std::vector<uint8_t> code;
};
