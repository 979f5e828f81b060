/*
 * Gives scripts a compute buffer by wrapping the engine class of the same name from the global
 * namespace. The constructor checks the sizes before it allocates, and m_Buffer stays the owning
 * pointer until Dispose clears it. Instance members that need the engine buffer go through
 * Native(), which turns a disposed object into an exception, while IDOf and CopyCount accept null
 * or disposed buffers.
 */
#include "scripting-api/ComputeBuffer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Utilities/Format.h"

#include <cstdint>

namespace OrvaneEngine
{
namespace
{
// The largest buffer a script may ask for; the device's sizes are 32-bit beyond it.
constexpr int64_t kMaxComputeBufferBytes = int64_t(1) << 31;

// The array's bytes in 64 bits: a length times an element size never wraps here.
size_t ComputeArrayBytes(size_t elements, size_t elementSize)
{
    // The division tests for overflow without overflowing itself. The cap is the largest multiple
    // of the element size, so the result still counts whole elements: for 16-byte elements it is
    // SIZE_MAX - 15.
    if (elementSize != 0 && elements > SIZE_MAX / elementSize)
        return SIZE_MAX - SIZE_MAX % elementSize;
    return elements * elementSize;
}
} // namespace

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type)
{
    if (count <= 0)
        throw System::ArgumentException(Format("Attempting to create a zero length compute buffer (count %d)", count));
    if (stride <= 0)
        throw System::ArgumentException(Format("Attempting to create a compute buffer with stride %d", stride));
    // Widening count first keeps the product in 64 bits. Exactly 2 GiB passes: 65536 elements of
    // 32768 bytes give 2147483648, and one element more is refused.
    const int64_t bytes = int64_t(count) * stride;
    if (bytes > kMaxComputeBufferBytes)
        throw System::ArgumentException(
            Format("Attempting to create a compute buffer of %lld bytes, above the 2 GiB limit",
                   static_cast<long long>(bytes)));
    m_Buffer =
        new ::ComputeBuffer(static_cast<uint32_t>(count), static_cast<uint32_t>(stride), static_cast<uint32_t>(type));
}

ComputeBuffer::~ComputeBuffer()
{
    Dispose();
}

void ComputeBuffer::Dispose()
{
    // Deleting null does nothing, so a second Dispose, or the destructor after one, has no effect.
    delete m_Buffer;
    m_Buffer = nullptr;
}

::ComputeBuffer& ComputeBuffer::Native() const
{
    if (m_Buffer == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Buffer;
}

ComputeBufferID ComputeBuffer::GetBufferID() const
{
    return Native().GetBufferHandle();
}

ComputeBufferID ComputeBuffer::IDOf(const ComputeBuffer* buffer)
{
    if (buffer == nullptr || buffer->m_Buffer == nullptr)
        return ComputeBufferID();
    return buffer->m_Buffer->GetBufferHandle();
}

int ComputeBuffer::get_count() const
{
    return static_cast<int>(Native().GetCount());
}

int ComputeBuffer::get_stride() const
{
    return static_cast<int>(Native().GetStride());
}

void ComputeBuffer::InternalSetData(const void* data, size_t elements, size_t elementSize) const
{
    Native().SetData(data, ComputeArrayBytes(elements, elementSize));
}

void ComputeBuffer::InternalGetData(void* data, size_t elements, size_t elementSize) const
{
    Native().GetData(data, ComputeArrayBytes(elements, elementSize));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset)
{
    ::ComputeBuffer::CopyCount(source != nullptr ? source->m_Buffer : nullptr,
                               destination != nullptr ? destination->m_Buffer : nullptr,
                               static_cast<unsigned>(destinationOffset));
}
} // namespace OrvaneEngine
