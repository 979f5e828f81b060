/*
 * Skips glUniform calls whose values already sit in the program's slots. Create sizes the slot
 * block from the vector parameters; the CachedUniform functions compare and refresh a slot, and
 * Upload calls GL when the bits differ or the location has no slot.
 */
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <algorithm>
#include <cstring>

void UniformCacheGLES::Create(const GpuProgramParameters* params)
{
    Destroy();
    int highest = -1;
    // Only one-row parameters outside constant buffers count, and the highest index sets the size:
    // indices 0, 3 and 7 give count 8, or 128 bytes.
    if (params)
        for (const GpuProgramParameters::ValueParameter& parameter : params->GetVectorParams())
            if (parameter.colCount > 0 && parameter.rowCount == 1 && parameter.cbIndex < 0)
                highest = std::max(highest, parameter.index);
    // Null params or no match leaves highest at -1, so count is 0 and every upload goes straight
    // to GL.
    count = highest + 1;
    if (count == 0)
        return;
    slots.reset(new uint32_t[static_cast<size_t>(count) * 4]);
    // No value a program sends has been sent yet, so the first upload always reaches GL.
    std::memset(slots.get(), 0xFF, static_cast<size_t>(count) * 16);
}

void UniformCacheGLES::Destroy()
{
    slots.reset();
    count = 0;
}

namespace
{
void Upload(int components, Prismel::ShaderParamType type, int location, const float* values)
{
    // Components must be 1 to 4, since this indexes the tables below.
    const int slot = components - 1;
    if (type == Prismel::kShaderParamFloat)
    {
        decltype(gGL->glUniform4fv)
            const floats[4] = {gGL->glUniform1fv, gGL->glUniform2fv, gGL->glUniform3fv, gGL->glUniform4fv};
        floats[slot](location, 1, values);
        return;
    }
    GLint ints[4] = {};
    for (int i = 0; i < components; ++i)
        ints[i] = static_cast<GLint>(values[i]);
    decltype(gGL->glUniform4iv)
        const integers[4] = {gGL->glUniform1iv, gGL->glUniform2iv, gGL->glUniform3iv, gGL->glUniform4iv};
    integers[slot](location, 1, ints);
}

void CachedUniform(int components, UniformCacheGLES* cache, Prismel::ShaderParamType type, int location,
                   const float* values)
{
    const size_t bytes = static_cast<size_t>(components) * 4;
    // A location the cache has no slot for is sent as is rather than written past the block.
    if (cache && location >= 0 && location < cache->count)
    {
        // Four words per location, so location 5 starts at word 20.
        uint32_t* slot = cache->slots.get() + static_cast<size_t>(location) * 4;
        // The incoming floats are compared before any integer conversion, so an integer uniform
        // given 2.1 and then 2.9 is sent twice although both truncate to 2.
        if (std::memcmp(slot, values, bytes) == 0)
            return;
        std::memcpy(slot, values, bytes);
    }
    Upload(components, type, location, values);
}
} // namespace

void CachedUniform1(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values)
{
    CachedUniform(1, cache, type, location, values);
}
void CachedUniform2(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values)
{
    CachedUniform(2, cache, type, location, values);
}
void CachedUniform3(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values)
{
    CachedUniform(3, cache, type, location, values);
}
void CachedUniform4(UniformCacheGLES* cache, Prismel::ShaderParamType type, int location, const float* values)
{
    CachedUniform(4, cache, type, location, values);
}
