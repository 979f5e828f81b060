// The call layer's buffer objects and their bindings.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLESInternal.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

// ---- Buffers ----

void ApiGLES::BindBufferSlot(gl::BufferTarget target, uint32_t buffer)
{
    if (cacheValid && bufferBinding[target] == buffer)
        return;
    bufferBinding[target] = buffer;
    glBindBuffer(translate.GetBufferTarget(target), buffer);
}

uint32_t ApiGLES::BindMemoryBuffer(uint32_t buffer, gl::BufferTarget target)
{
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    const gl::BufferTarget used =
        gles.isMali || gles.bufferTargetsAsRequested ? target : static_cast<gl::BufferTarget>(gles.memoryBufferTarget);
    if (used == gl::kElementArrayBuffer)
        BindElementArrayBuffer(buffer);
    else
        BindBufferSlot(used, buffer);
    return translate.GetBufferTarget(used);
}

void ApiGLES::UnbindMemoryBuffer(gl::BufferTarget target)
{
    bufferBinding[target] = 0;
    glBindBuffer(translate.GetBufferTarget(target), 0);
}

uint32_t ApiGLES::CreateBuffer(gl::BufferTarget target, size_t size, const void* data, uint32_t usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    const GLenum glTarget = BindMemoryBuffer(buffer, target);
    glBufferData(glTarget, static_cast<GLsizeiptr>(size), data, usage);
    return buffer;
}

void ApiGLES::RecreateBuffer(uint32_t buffer, gl::BufferTarget target, size_t size, const void* data, uint32_t usage)
{
    glBufferData(BindMemoryBuffer(buffer, target), static_cast<GLsizeiptr>(size), data, usage);
}

void ApiGLES::UploadBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size,
                                  const void* data)
{
    glBufferSubData(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                    data);
}

void* ApiGLES::MapBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length, uint32_t access)
{
    return glMapBufferRange(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset),
                            static_cast<GLsizeiptr>(length), access);
}

void ApiGLES::UnmapBuffer(uint32_t buffer, gl::BufferTarget target)
{
    glUnmapBuffer(BindMemoryBuffer(buffer, target));
}

void ApiGLES::FlushBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length)
{
    glFlushMappedBufferRange(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset),
                             static_cast<GLsizeiptr>(length));
}

void ApiGLES::CopyBufferSubData(uint32_t destination, uint32_t source, size_t readOffset, size_t writeOffset,
                                size_t size)
{
    BindMemoryBuffer(destination, gl::kCopyWriteBuffer);
    BindBufferSlot(gl::kCopyReadBuffer, source);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(readOffset),
                        static_cast<GLintptr>(writeOffset), static_cast<GLsizeiptr>(size));
}

void ApiGLES::ClearBuffer(uint32_t buffer, gl::BufferTarget target)
{
    static const uint32_t kZero = 0;
    glClearBufferData(BindMemoryBuffer(buffer, target), GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &kZero);
}

void ApiGLES::ClearBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size)
{
    static const uint32_t kZero = 0;
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    const GLenum glTarget = BindMemoryBuffer(buffer, target);
    if (gles.hasClearBufferData)
    {
        glClearBufferSubData(glTarget, GL_R32UI, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                             GL_RED_INTEGER, GL_UNSIGNED_INT, &kZero);
        return;
    }
    if (!gles.hasMapBufferRange)
        return;
    void* mapped = glMapBufferRange(glTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped)
        return;
    uint32_t* words = static_cast<uint32_t*>(mapped);
    for (size_t i = 0; i < size / 4; ++i)
        words[i] = 0;
    glUnmapBuffer(glTarget);
}

void ApiGLES::ResetBufferSlot(gl::BufferTarget target, uint32_t buffer)
{
    if (bufferBinding[target] != buffer)
        return;
    bufferBinding[target] = 0;
    glBindBuffer(translate.GetBufferTarget(target), 0);
}

void ApiGLES::DeleteBuffer(uint32_t& buffer)
{
    if (buffer == 0 || buffer == gl::kInvalidName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    ResetBufferSlot(gl::kArrayBuffer, buffer);
    if (bufferBinding[gl::kElementArrayBuffer] == buffer)
    {
        ResetBufferSlot(gl::kElementArrayBuffer, buffer);
        gles_internal::MarkTransformDirty();
    }
    if (gles.hasQueryBuffer)
        ResetBufferSlot(gl::kQueryBuffer, buffer);
    if (gles.hasIndirectParameters)
        ResetBufferSlot(gl::kParameterBuffer, buffer);
    if (gles.hasCopyBuffer)
    {
        ResetBufferSlot(gl::kCopyReadBuffer, buffer);
        ResetBufferSlot(gl::kCopyWriteBuffer, buffer);
    }
    if (caps.hasComputeShaders)
        ResetBufferSlot(gl::kDispatchIndirectBuffer, buffer);
    if (gles.hasDrawIndirect)
        ResetBufferSlot(gl::kDrawIndirectBuffer, buffer);
    auto resetIndexed = [this, buffer](uint32_t* slots, int count, GLenum target)
    {
        for (int i = 0; i < count; ++i)
        {
            if (slots[i] == buffer)
            {
                slots[i] = 0;
                glBindBufferBase(target, i, 0);
            }
        }
    };
    resetIndexed(uniformBufferBinding, kMaxUniformBufferBindings, GL_UNIFORM_BUFFER);
    resetIndexed(transformFeedbackBufferBinding, kMaxTransformFeedbackBufferBindings, GL_TRANSFORM_FEEDBACK_BUFFER);
    resetIndexed(shaderStorageBufferBinding, kMaxShaderStorageBufferBindings, GL_SHADER_STORAGE_BUFFER);
    resetIndexed(atomicCounterBufferBinding, kMaxAtomicCounterBufferBindings, GL_ATOMIC_COUNTER_BUFFER);
    // GL detaches the buffer from the bound vertex array's attributes: a later buffer under the
    // same name and layout would otherwise find its attribute "already set" and draw nothing.
    for (VertexArray& attribute : vertexAttribute)
    {
        if (attribute.buffer == buffer)
            attribute = VertexArray();
    }
    glDeleteBuffers(1, &buffer);
    buffer = gl::kInvalidName;
}

void ApiGLES::BindElementArrayBuffer(uint32_t buffer)
{
    if (cacheValid && bufferBinding[gl::kElementArrayBuffer] == buffer)
        return;
    bufferBinding[gl::kElementArrayBuffer] = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    gles_internal::MarkTransformDirty();
}

void ApiGLES::BindDrawIndirectBuffer(uint32_t buffer)
{
    BindBufferSlot(gl::kDrawIndirectBuffer, buffer);
}

namespace
{
template<typename F>
void BindIndexedSlot(bool cacheValid, uint32_t* slots, uint32_t count, uint32_t index, uint32_t buffer, F bind)
{
    if (index >= count || (cacheValid && slots[index] == buffer))
        return;
    slots[index] = buffer;
    bind();
}
} // namespace

void ApiGLES::BindUniformBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, uniformBufferBinding, kMaxUniformBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_UNIFORM_BUFFER, index, buffer); });
}

void ApiGLES::BindTransformFeedbackBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, transformFeedbackBufferBinding, kMaxTransformFeedbackBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, index, buffer); });
}

void ApiGLES::BindShaderStorageBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, shaderStorageBufferBinding, kMaxShaderStorageBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, buffer); });
}

void ApiGLES::BindAtomicCounterBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, atomicCounterBufferBinding, kMaxAtomicCounterBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, index, buffer); });
}
