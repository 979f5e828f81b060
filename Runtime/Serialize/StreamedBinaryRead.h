#pragma once
// StreamedBinaryRead<false> reads an object's fields from a stream in the running code's own
// layout and byte order; StreamedBinaryRead<true> from a stream of the other byte order.
// Nothing names the fields in the stream: the class's Transfer order is the layout.
//
// Every element count read is checked against the bytes left in the attached range before
// anything is allocated: a negative or oversized count marks the read as corrupt (the
// reader's out-of-bounds state, with the corruption message), the container is emptied and
// every later read yields zeros.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cstring>
#include <new>
#include <type_traits>

template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    explicit StreamedBinaryRead(TransferInstructionFlags flags = 0, void* userData = nullptr,
                                MemLabelIdentifier label = kMemSerialization)
        : m_MemLabel(label)
    {
        m_Flags = flags;
        m_UserData = userData;
    }

    // The owner attaches the reader with InitRead and detaches it with End.
    CachedReader& Init(TransferInstructionFlags flags, MemLabelIdentifier label)
    {
        m_Flags = flags;
        m_MemLabel = label;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsSwapping() { return kSwap; }

    template<class T>
    [[gnu::always_inline]] void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        // A record whose memory is its stored form (values back to back, no padding, no
        // relative pointers) is taken as its bytes when they lie in the current block. Across a
        // block border, or where the data ends inside it, its values are read one by one, so a
        // cut-short record keeps the values that were there, as value reads give them.
        if constexpr (!kSwap && requires { SerializeTraits<T>::kIsBlockRecord; })
            if constexpr (SerializeTraits<T>::kIsBlockRecord)
            {
                static_assert(std::is_trivially_copyable_v<T>, "a block record is plain bytes");
                if (const unsigned char* bytes = m_Cache.TakeInBlock(sizeof(T)))
                {
                    std::memcpy(static_cast<void*>(&data), bytes, sizeof(T));
                    return;
                }
            }
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    // Always inline, as the cached reader's value read is: records hold many small values.
    template<class T>
    [[gnu::always_inline]] void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.Read(byte);
            data = byte != 0;
            return;
        }
        m_Cache.Read(data);
        if constexpr (kSwap)
            SwapEndianBytes(data);
    }

    // A container that can skip clearing its new storage, of elements whose memory is their
    // stored form, is read inline while its count and elements lie in the reader's block: one
    // bounds test, one allocation and one copy for the whole run (the counted arrays of records
    // are many and mostly short or empty). Every other array, and such an array across a block
    // border or past the data, takes the element-wise read.
    template<class T>
    [[gnu::always_inline]] void TransferSTLStyleArray(T& data, TransferMetaFlags flags = 0)
    {
        using Traits = SerializeTraits<T>;
        using Element = typename Traits::value_type;
        if constexpr (!kSwap && Traits::IsContinousMemoryArray() &&
                      SerializeTraits<Element>::AllowTransferOptimization() &&
                      requires { Traits::ResizeSTLStyleArrayForOverwrite(data, size_t(0)); })
        {
            uint32_t count = 0;
            if (const unsigned char* elements = m_Cache.PeekCountedInBlock(sizeof(Element), count))
            {
                Traits::ResizeSTLStyleArrayForOverwrite(data, size_t(count));
                // As the element-wise read: the container decides how many it made room for.
                const size_t made = data.size();
                if (made != 0)
                    std::memcpy(static_cast<void*>(&*data.begin()), elements, made * sizeof(Element));
                m_Cache.Skip(4 + made * sizeof(Element));
                return;
            }
        }
        ReadArray(data, flags);
    }
    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags = 0);

    void Align() { m_Cache.Align4Read(); }

    void TransferTypeless(unsigned int* byteSize, const char*, TransferMetaFlags = 0)
    {
        int32_t size = 0;
        TransferBasicData(size);
        if (!m_Cache.CheckCount(size, 1))
            size = 0;
        *byteSize = unsigned(size);
    }
    // Reads the bytes (skips them when data is null), then aligns.
    void TransferTypelessData(unsigned int byteSize, void* data, int = 0)
    {
        if (data != nullptr)
            m_Cache.Read(data, byteSize);
        else
            m_Cache.Skip(byteSize);
        Align();
    }

    template<class StreamingInfoType>
    void TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfoType& info, void*, unsigned int)
    {
        Transfer(info, name);
    }

    void ReadDirect(void* data, int byteSize)
    {
        static_assert(!kSwap, "a swapped stream is read value by value");
        m_Cache.Read(data, size_t(byteSize));
    }

private:
    template<class T>
    void ReadArray(T& data, TransferMetaFlags);

    CachedReader m_Cache;
    MemLabelIdentifier m_MemLabel;
};

// A run of 4-byte values (no bools: a stored byte is not a bool) that lie back to back in memory
// as in the stream: the unswapped streamed reader takes them in one piece while they lie in its
// block. False for every other transfer, and across a block border or past the data, where the
// caller transfers them one by one.
template<class TransferFunction>
bool TakeWordRun(TransferFunction& transfer, void* first, size_t words)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
        if (const unsigned char* run = transfer.GetCachedReader().TakeInBlock(words * 4))
        {
            std::memcpy(first, run, words * 4);
            return true;
        }
    return false;
}

template<bool kSwap>
template<class T>
void StreamedBinaryRead<kSwap>::ReadArray(T& data, TransferMetaFlags)
{
    using Traits = SerializeTraits<T>;
    using Element = typename Traits::value_type;
    int32_t size = 0;
    TransferBasicData(size);
    if (!m_Cache.CheckCount(size, MinimumStreamedSize<Element>()))
        size = 0;
    constexpr bool kBlockRead =
        !kSwap && Traits::IsContinousMemoryArray() && SerializeTraits<Element>::AllowTransferOptimization();
    // Records behind the fresh slots of a blob array, made all at once when the element says how.
    constexpr bool kRecordRun =
        !kSwap && Traits::IsContinousMemoryArray() &&
        requires { Traits::ResizeSTLStyleArrayForOverwrite(data, size_t(0)); } &&
        requires { SerializeTraits<Element>::ReadRecordRun(&*data.begin(), size_t(0), *this); };
    // The block read writes every byte of the elements (zeros for what the stream lacks), and a
    // run of records names one in every slot, so a container that can skip clearing its new
    // storage does.
    if constexpr ((kBlockRead || kRecordRun) &&
                  requires { Traits::ResizeSTLStyleArrayForOverwrite(data, size_t(size)); })
        Traits::ResizeSTLStyleArrayForOverwrite(data, size_t(size));
    else
        Traits::ResizeSTLStyleArray(data, size_t(size), m_MemLabel);
    // The container decides how many elements it made room for (a blob allocator may refuse).
    const size_t count = data.size();
    if (count == 0)
        return;
    if constexpr (kBlockRead)
        m_Cache.Read(&*data.begin(), count * sizeof(Element));
    else if constexpr (kSwap && Traits::IsContinousMemoryArray() && SerializeTraits<Element>::IsBasicType() &&
                       !std::is_same_v<Element, bool>)
    {
        // Basic values of the other byte order: one block copy, then each value reversed.
        Element* elements = &*data.begin();
        m_Cache.Read(elements, count * sizeof(Element));
        for (size_t i = 0; i < count; ++i)
            SwapEndianBytes(elements[i]);
    }
    else
    {
        if constexpr (kRecordRun)
        {
            if (SerializeTraits<Element>::ReadRecordRun(&*data.begin(), count, *this))
                return;
            // Without a run of that size, record by record into null slots.
            for (Element& element : data)
                new (&element) Element();
        }
        for (Element& element : data)
            Transfer(element, "data");
    }
}

template<bool kSwap>
template<class T>
void StreamedBinaryRead<kSwap>::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    using Entry = typename SerializeTraits<T>::value_type;
    int32_t size = 0;
    TransferBasicData(size);
    if (!m_Cache.CheckCount(size, MinimumStreamedSize<Entry>()))
        size = 0;
    data.clear();
    for (int32_t i = 0; i < size; ++i)
    {
        Entry entry{};
        Transfer(entry, "data");
        data.insert(std::move(entry));
    }
}
