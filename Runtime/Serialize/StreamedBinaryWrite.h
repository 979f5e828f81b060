/*
 * A field passes from Transfer to its SerializeTraits, which may call back here for basic values,
 * arrays and maps, and the values end up in the one CachedWriter. Field names and type strings are
 * dropped, so the order of calls is the whole layout and must match the order in which the reader
 * asks. Init comes before the first transfer, because it sets the flags and the target.
 */
#pragma once
// StreamedBinaryWrite<false>: writes an object's fields in native byte order, the layout the
// streamed readers read (values back to back, int32 counts, alignment only where asked).
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
    static_assert(!kSwap, "the system writes native byte order only");

public:
    // Sets the flags, clears the user data and records the target; the owner attaches the
    // returned writer with InitWrite and finishes it with CompleteWriting.
    CachedWriter& Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        m_Target = target;
        return m_Cache;
    }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }

    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsWritingPPtr() { return true; }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Cache.Write(data);
    }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags = 0)
    {
        using Traits = SerializeTraits<T>;
        using Element = typename Traits::value_type;
        // The readers refuse a negative count, so a container must hold fewer than 2^31 elements.
        const int32_t size = int32_t(data.size());
        m_Cache.Write(size);
        // The block must hold the same bytes the element-wise branch would write, since a reader
        // may take either path. Three int32_t values make 4 + 12 = 16 bytes both ways.
        if constexpr (Traits::IsContinousMemoryArray() && SerializeTraits<Element>::AllowTransferOptimization())
        {
            // An empty container has no first element to take the address of; its count of 0 is
            // all that is stored.
            if (size > 0)
                m_Cache.Write(&*data.begin(), size_t(size) * sizeof(Element));
        }
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags = 0)
    {
        const int32_t size = int32_t(data.size());
        m_Cache.Write(size);
        for (auto& entry : data)
        {
            // Keys are const inside the container; writing does not change them.
            if constexpr (requires { entry.first; })
            {
                // Transfer takes a non-const reference, so the key's const has to be cast away.
                // Key and value follow each other with nothing between them; entries without a
                // first member, as in a set, go out whole below.
                Transfer(const_cast<std::remove_const_t<decltype(entry.first)>&>(entry.first), "first");
                Transfer(entry.second, "second");
            }
            else
                Transfer(const_cast<std::remove_const_t<std::remove_reference_t<decltype(entry)>>&>(entry), "data");
        }
    }

    void Align() { m_Cache.Align4Write(); }

    // Here byteSize is an input, while the reader fills it in. It must equal the size given to
    // TransferTypelessData afterwards, or the reader loses its place.
    void TransferTypeless(unsigned int* byteSize, const char*, TransferMetaFlags = 0)
    {
        const int32_t size = int32_t(*byteSize);
        m_Cache.Write(size);
    }
    // The reader also aligns after these bytes, so both sides must keep that step for the next
    // field to be found.
    void TransferTypelessData(unsigned int byteSize, void* data, int = 0)
    {
        m_Cache.Write(data, byteSize);
        Align();
    }

    // Only the streaming info is stored, as an ordinary field; the other arguments do not affect
    // the output.
    template<class StreamingInfoType>
    void TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfoType& info, void*, unsigned int)
    {
        Transfer(info, name);
    }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};
