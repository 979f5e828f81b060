#pragma once
// CPU copies of a device's uniform blocks: values are written into the copies, and only the
// blocks that changed are uploaded, into a fresh buffer when the current one is still read by
// the GPU. Blocks are keyed by property name id and size, so a name reused with another size
// is another block.
#include <cstdint>
#include <memory>
#include <vector>

class DataBufferGLES;

class ConstantBuffersGLES
{
public:
    struct ConstBuffer
    {
        std::unique_ptr<uint8_t[]> data; // the shadow copy
        int size = 0;
        DataBufferGLES* buffer = nullptr;
        int16_t bindPoint = -1; // -1: not bound
        uint8_t dirty = 0;
    };

    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES() { Clear(); }
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Frees the copies and gives the buffers back to the pool.
    void Clear();
    // Adds a zero-filled block unless one of that name and size exists.
    void SetCBInfo(int nameId, int size);
    // The block's index, or -1; a bind point of 0 or more is stored.
    int FindAndBindCB(int nameId, int bindPoint, int size);
    // Copies the value when it differs; writes outside the block are dropped.
    void SetCBConstant(int index, int offset, const void* data, int size);
    // Uploads the dirty blocks and binds every block that has a bind point.
    void UpdateBuffers();
    // Every bound block's buffer is read by the current frame.
    void RecordRender();

    const std::vector<uint32_t>& GetKeys() const { return m_Keys; }
    const ConstBuffer& GetBuffer(int index) const { return m_Buffers[static_cast<size_t>(index)]; }

private:
    static uint32_t Key(int nameId, int size)
    {
        return (static_cast<uint32_t>(nameId) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
    }

    std::vector<uint32_t> m_Keys;
    std::vector<ConstBuffer> m_Buffers;
};
