#pragma once
// The last value sent to each uniform location of one program, so that an unchanged value
// costs no GL call. Slots are 16 bytes (four 32-bit words); every location a vector value can
// be uploaded to, array elements included, has one.
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <cstdint>
#include <memory>

class GpuProgramParameters;

struct UniformCacheGLES
{
    std::unique_ptr<uint32_t[]> slots; // 4 words per location
    int count = 0;

    void Create(const GpuProgramParameters* params);
    void Destroy();
};

// Upload N floats (or N integers converted by truncation) to `location` when they differ,
// bit for bit, from the cached ones.
void CachedUniform1(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values);
void CachedUniform2(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values);
void CachedUniform3(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values);
void CachedUniform4(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values);
