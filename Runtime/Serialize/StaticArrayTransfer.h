#pragma once
// A fixed-capacity array of a relocatable record ("staticvector" in the type tree), stored like
// a "vector": an int32 count, then the elements. Writers store the whole capacity. Readers keep
// at most the capacity and step over further stored elements, so the streamed reads stay in
// step with the data that follows; a negative count is refused as a corrupt read.
#include "Runtime/Serialize/SerializeTraits.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

template<class T>
class StaticArrayTransfer
{
public:
    using value_type = T;

    StaticArrayTransfer(T* data, uint32_t capacity) : m_Data(data), m_Capacity(capacity), m_Size(capacity) {}

    T* begin() const { return m_Data; }
    T* end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    uint32_t capacity() const { return m_Capacity; }
    // Elements past the kept count keep their values.
    void resize(size_t count) { m_Size = uint32_t(std::min<size_t>(count, m_Capacity)); }

private:
    T* m_Data;
    uint32_t m_Capacity;
    uint32_t m_Size;
};

template<class T>
struct SerializeTraits<StaticArrayTransfer<T>> : SerializeTraitsArray<StaticArrayTransfer<T>, T, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
    static void ResizeSTLStyleArray(StaticArrayTransfer<T>& data, size_t size, MemLabelIdentifier)
    {
        data.resize(size);
    }
    template<class TransferFunction>
    static void Transfer(StaticArrayTransfer<T>& data, TransferFunction& transfer)
    {
        // The streamed readers have no tree to skip by: the extra elements are read and dropped.
        if constexpr (TransferFunction::IsReading() && requires { TransferFunction::IsSwapping(); })
        {
            int32_t stored = 0;
            transfer.TransferBasicData(stored);
            if (!transfer.GetCachedReader().CheckCount(stored, MinimumStreamedSize<T>()))
                stored = 0;
            data.resize(size_t(stored));
            // Kept elements whose memory is their stored form come in one block read (a bool
            // is read value by value: any byte but 0 is true).
            if constexpr (!TransferFunction::IsSwapping() && SerializeTraits<T>::AllowTransferOptimization() &&
                          std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>)
            {
                if (data.size() != 0)
                    transfer.ReadDirect(data.begin(), int(data.size() * sizeof(T)));
            }
            else
                for (T& element : data)
                    transfer.Transfer(element, "data");
            for (int32_t i = int32_t(data.size()); i < stored; ++i)
            {
                T dropped{};
                transfer.Transfer(dropped, "data");
            }
        }
        else
            transfer.TransferSTLStyleArray(data);
    }
};

// Transfers a record's fixed array under a field name.
template<class T, size_t N, class TransferFunction>
void TransferStaticArray(T (&data)[N], const char* name, TransferFunction& transfer)
{
    StaticArrayTransfer<T> array(data, uint32_t(N));
    transfer.Transfer(array, name);
}
