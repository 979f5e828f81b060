#pragma once
// ComputeBuffer: a script's device buffer of a fixed element count and stride, which compute
// kernels, materials, draws and command buffers bind by its engine ID. The script object owns
// the engine buffer: Dispose, Release or dropping the last reference deletes it, and every
// member after that raises "NullReferenceException: GetRef". Data moves in whole elements and
// never past the buffer's bytes or the array's.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <type_traits>
#include <vector>

class ComputeBuffer;

namespace OrvaneEngine
{
// Bits of a buffer's kind, as the device reads them.
enum class ComputeBufferType : int
{
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
    DrawIndirect = 256,
};

class ComputeBuffer : public MonoObject
{
public:
    // Count and stride above 0 and at most 2 GiB together, else ArgumentException. The buffer
    // is made on the device at once when there is one.
    ComputeBuffer(int count, int stride, ComputeBufferType type = ComputeBufferType::Default);
    ~ComputeBuffer() override;
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void Dispose();
    void Release() { Dispose(); }
    // The engine buffer, or "NullReferenceException: GetRef".
    ::ComputeBuffer& Native() const;
    // Null once disposed.
    ::ComputeBuffer* NativePtr() const { return m_Buffer; }
    // The device ID (0 without a device), or "NullReferenceException: GetRef".
    ComputeBufferID GetBufferID() const;
    // The device ID of a live buffer; 0 for null or disposed.
    static ComputeBufferID IDOf(const ComputeBuffer* buffer);

    int get_count() const;
    int get_stride() const;

    // Elements of any plain type: as many whole buffer elements as the array's bytes hold,
    // at most the buffer's; an empty array changes nothing.
    template<class T>
    void SetData(const std::vector<T>& data) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "buffer elements are plain values");
        InternalSetData(data.data(), data.size(), sizeof(T));
    }
    // Fills the front of the array with what the buffer holds; the rest stays.
    template<class T>
    void GetData(std::vector<T>& data) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "buffer elements are plain values");
        InternalGetData(data.data(), data.size(), sizeof(T));
    }
    // The append or counter value of the source into the destination at the byte offset; a
    // null buffer or a source without a counter does nothing.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset);

private:
    void InternalSetData(const void* data, size_t elements, size_t elementSize) const;
    void InternalGetData(void* data, size_t elements, size_t elementSize) const;

    ::ComputeBuffer* m_Buffer = nullptr;
};
} // namespace OrvaneEngine
