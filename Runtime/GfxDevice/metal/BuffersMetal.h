#pragma once
// Vertex and index buffers with CPU-side rotation: a dynamic buffer keeps four copies and
// never writes one the GPU may still read (its last-use frame above the safe frame); such a
// copy is replaced by a fresh buffer instead. There is no wait: the rotation depth and fresh
// allocation bound the memory.
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mtl
{
class Buffer;
}

namespace metal
{
// One copy of a buffer.
struct BufferDescriptor
{
    std::shared_ptr<mtl::Buffer> buffer;
    int32_t writeOffset = -1;
    int32_t writeSize = -1;
    int32_t lastUseFrame = 0;
};

// A new shared-storage buffer, filled from data when given.
std::shared_ptr<mtl::Buffer> CreateBuffer(const void* data, size_t size);
// Remakes the copy when it has no buffer, another length or forceNew; else copies the data
// (when given) to its start. `outSize` receives the buffer's length.
void UpdateBuffer(BufferDescriptor& descriptor, bool forceNew, const void* data, size_t size, size_t& outSize);
// The CPU address of the range; null when it does not lie inside the buffer.
void* BeginWriteBuffer(BufferDescriptor& descriptor, size_t offset, size_t size);
void EndWriteBuffer(BufferDescriptor& descriptor, size_t size);
} // namespace metal

class BufferMetal : public GfxBuffer
{
public:
    static constexpr int kCopies = 4;
    explicit BufferMetal(GfxBufferTarget target) : GfxBuffer(target) {}

    // Replaces the current copy by a fresh one of the buffer's size (the old one may be read).
    void NotifyCircularBufferWrap();
    // A dynamic buffer keeps four copies; replacing the contents of a copy the GPU may still
    // read makes a fresh buffer for it instead.
    void Update(GfxBufferMode mode, GfxBufferLabel label, const void* data, size_t size);
    // Rotates a dynamic buffer at most once per frame; null when the range is outside.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t size);

    const std::shared_ptr<mtl::Buffer>& CurrentBuffer() const { return m_Copies[m_Current].buffer; }
    int CurrentCopy() const { return m_Current; }
    const metal::BufferDescriptor& Copy(int index) const { return m_Copies[index]; }
    bool IsDynamic() const { return m_Dynamic; }

private:
    // Makes the current copy writable this frame: a fresh buffer when the GPU may still read it.
    void ProtectCurrentCopy(bool keepContents);
    metal::BufferDescriptor m_Copies[kCopies];
    bool m_Dynamic = false;
    bool m_HasMode = false;
    int m_Current = 0;
    int m_LastRotationFrame = -1;
};

// The per-frame ring of constant buffers that carries every draw's shader constants: blocks of
// 256-byte steps sub-allocated in one 512 KiB buffer per frame; a buffer the GPU may still read
// is replaced, never rewritten.
class ConstantBuffersMetal
{
public:
    static constexpr uint32_t kBufferSize = 524288;
    static constexpr int kRingSize = 4;

    ConstantBuffersMetal();
    void NewFrame();
    void PrepareNewBuffer();
    void BeginAllocConstants();
    void AllocConstantSpace(int shaderType, uint32_t size);
    void EndAllocConstants();
    // Binds the stage's part of the block at buffer index 0 of its stage.
    void BindBuffer(int shaderType, int index);
    void CopyPreviousBlockForNewDrawCall();
    void EndFrame() {}
    void Clear();

    // Where the stage's part of the current block begins, and how many bytes it reserved
    // (0 for a stage without a part); null before the first buffer.
    uint8_t* StageData(int shaderType) const;
    uint32_t StageSize(int shaderType) const;
    uint32_t CurrentOffset() const { return m_CurrentOffset; }
    uint32_t BlockSize() const { return m_BlockSize; }
    const std::shared_ptr<mtl::Buffer>& CurrentBuffer() const { return m_Buffers[m_Slot]; }
    int Slot() const { return m_Slot; }

private:
    uint32_t m_CurrentOffset = 0;
    uint32_t m_StageOffsets[6] = {};
    uint32_t m_StageSizes[6] = {};
    uint32_t m_BlockSize = 0;
    std::shared_ptr<mtl::Buffer> m_Buffers[kRingSize];
    uint8_t* m_Contents = nullptr;
    int m_Slot = 0;
    int m_LastUseFrame[kRingSize] = {};
};
