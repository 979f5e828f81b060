/*
 * Two parallel vectors hold the uniform blocks: a key in m_Keys and its block in m_Buffers share
 * one index. SetCBInfo registers a block, FindAndBindCB turns its name and size into that index,
 * and SetCBConstant writes through the index into the CPU copy and marks the block dirty.
 * UpdateBuffers later moves dirty copies to GL, and RecordRender reports use of the buffers that
 * have a bind point. Clear makes indices handed out earlier stale.
 */
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <algorithm>
#include <cstring>

void ConstantBuffersGLES::Clear()
{
    for (ConstBuffer& block : m_Buffers)
        if (block.buffer)
            block.buffer->Release();
    m_Buffers.clear();
    m_Keys.clear();
}

void ConstantBuffersGLES::SetCBInfo(int nameId, int size)
{
    if (size <= 0 || size > 0xFFFF)
        return; // the key holds the size in 16 bits
    const uint32_t key = Key(nameId, size);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;
    ConstBuffer block;
    block.data.reset(new uint8_t[static_cast<size_t>(size)]());
    block.size = size;
    // Starts dirty so the zeroes get uploaded even if nothing is written; SetCBConstant drops a
    // zero written over a zero.
    block.dirty = 1;
    block.buffer =
        GetBufferManagerGLES().AcquireBuffer(static_cast<size_t>(size), DataBufferGLES::kUsageUniform, false);
    m_Keys.push_back(key);
    m_Buffers.push_back(std::move(block));
}

int ConstantBuffersGLES::FindAndBindCB(int nameId, int bindPoint, int size)
{
    const auto found = std::find(m_Keys.begin(), m_Keys.end(), Key(nameId, size));
    if (found == m_Keys.end())
        return -1;
    const int index = static_cast<int>(found - m_Keys.begin());
    if (bindPoint >= 0)
        m_Buffers[static_cast<size_t>(index)].bindPoint = static_cast<int16_t>(bindPoint);
    return index;
}

void ConstantBuffersGLES::SetCBConstant(int index, int offset, const void* data, int size)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Buffers.size() || offset < 0 || size <= 0)
        return;
    ConstBuffer& block = m_Buffers[static_cast<size_t>(index)];
    // Subtracting avoids integer overflow: in a 64-byte block, offset 60 leaves 4 bytes, so a size
    // of 8 is dropped whole.
    if (offset > block.size || size > block.size - offset)
        return;
    uint8_t* at = block.data.get() + offset;
    if (size == 4)
    {
        uint32_t current = 0, wanted = 0;
        std::memcpy(&current, at, 4);
        std::memcpy(&wanted, data, 4);
        if (current == wanted)
            return;
    }
    else if (std::memcmp(at, data, static_cast<size_t>(size)) == 0)
        return;
    std::memcpy(at, data, static_cast<size_t>(size));
    block.dirty = 1;
}

void ConstantBuffersGLES::UpdateBuffers()
{
    for (ConstBuffer& block : m_Buffers)
    {
        if (block.dirty)
        {
            if (BufferUpdateCausesStallGLES(block.buffer))
            {
                block.buffer->Release();
                block.buffer = GetBufferManagerGLES().AcquireBuffer(static_cast<size_t>(block.size),
                                                                    DataBufferGLES::kUsageUniform, false);
            }
            // The whole copy is sent, since a buffer just acquired has not received the values of
            // the one it replaces.
            block.buffer->Upload(0, static_cast<size_t>(block.size), block.data.get());
            block.dirty = 0;
        }
        // Clean blocks are bound as well, so this stays outside the dirty test.
        if (block.bindPoint >= 0)
            gGL->BindUniformBuffer(static_cast<uint32_t>(block.bindPoint), block.buffer->GetBuffer());
    }
}

void ConstantBuffersGLES::RecordRender()
{
    for (ConstBuffer& block : m_Buffers)
        if (block.bindPoint >= 0)
            block.buffer->RecordRender();
}
