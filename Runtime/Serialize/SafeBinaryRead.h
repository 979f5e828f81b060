#pragma once
// SafeBinaryRead reads object data whose stored layout differs from the running code's: it
// walks the stored type tree beside the class's Transfer, finds each requested field by name
// (or by an accepted old name), reads it at the position the stored sizes give, steps over
// stored fields nobody asks for, leaves requested fields that are not stored unchanged and
// converts fields stored with another type when a converter is registered.
//
// Stored counts are checked against the bytes left in the object before a container is
// resized or an element positioned: a bad count is reported as a corrupt read and taken as 0.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

class AllowNameConversions;

class SafeBinaryRead : public TransferBase
{
public:
    using ConversionFunction = bool (*)(void* data, SafeBinaryRead& transfer);

    struct StackedInfo
    {
        TypeTreeIterator type;
        const char* currentTypeName;
        int64_t bytePosition;
        int version;
        TypeTreeIterator currentChild;
        int64_t childBytePosition;
    };
    struct ArrayPositionInfo
    {
        int64_t arrayIndex;
        int64_t cachedBytePosition;
        int64_t cachedArrayPosition;
    };

    // BeginTransfer results.
    enum
    {
        kNotFound = 0,
        kMatchesType = 1,
        kFastPathMatchesType = 2,
        kNeedConversion = -1,
    };

    SafeBinaryRead();

    // The caller attaches the returned reader with InitRead(cacher, basePosition, baseSize),
    // runs the object's Transfer (opened as "Base") and detaches with End().
    CachedReader& Init(const TypeTreeIterator& oldBaseType, int64_t basePosition, int64_t baseSize,
                       TransferInstructionFlags flags, MemLabelIdentifier label = kMemSerialization);
    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }
    void SetAllowNameConversions(const AllowNameConversions* table) { m_AllowNameConversions = table; }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsSafeBinaryRead() { return true; }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, bool tolerateTypeMismatch);
    void EndTransfer();
    int BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    void OverrideRootTypeName(const char* typeName);

    static void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter);
    static void CleanupConverterTable();
    static ConversionFunction FindConverter(const char* storedType, const char* requestedType);

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data));
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags = 0)
    {
        ConversionFunction converter;
        const int result = BeginTransfer(name, typeName, &converter, SerializeTraits<T>::TolerateTypeMismatch());
        if (result == kNotFound)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        EndTransfer();
    }

    // The stored value of the current field, byte-swapped when the data has the other order.
    template<class T>
    void TransferBasicData(T& data)
    {
        ReadStoredValue(data);
    }
    template<class T>
    void ReadStoredValue(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            ReadAt(byte, m_CurrentStackInfo->bytePosition);
            data = byte != 0;
        }
        else
        {
            ReadAt(data, m_CurrentStackInfo->bytePosition);
            if (ConvertEndianess())
                SwapEndianBytes(data);
        }
    }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags = 0);
    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags = 0);

    // Positions come from the stored tree.
    void Align() {}

    void TransferTypeless(unsigned int* byteSize, const char* name, TransferMetaFlags = 0);
    void TransferTypelessData(unsigned int byteSize, void* data, int = 0);

    template<class StreamingInfoType>
    void TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfoType& info, void*, unsigned int)
    {
        ConversionFunction converter;
        const int result = BeginTransfer(name, "StreamingInfo", &converter, true);
        if (result == kNotFound)
            return;
        if (result > 0)
        {
            Transfer(info.offset, "offset");
            Transfer(info.size, "size");
            Transfer(info.path, "path");
        }
        else if (converter != nullptr)
            converter(&info, *this);
        EndTransfer();
    }

    // Fast path of an array of fixed-size elements: with the "data" entry open, moves it to
    // element index of the stored elements that start at dataPosition (the entry's position
    // when it was opened), ready for that element's fields.
    void PositionAtFixedElement(int64_t dataPosition, int64_t index)
    {
        StackedInfo& info = m_StackInfo.back();
        info.bytePosition = info.childBytePosition = dataPosition + index * info.type.GetNode().m_ByteSize;
        info.currentChild = info.type.Children();
        if (m_CurrentArrayPosition != nullptr)
            *m_CurrentArrayPosition = index + 1;
    }
    // After probing the first element: the next "data" lookup is element 0 again.
    void ResetElementIndex()
    {
        if (m_CurrentArrayPosition != nullptr)
            *m_CurrentArrayPosition = 0;
    }

    const StackedInfo* GetCurrentStackInfo() const { return m_CurrentStackInfo; }
    size_t GetStackDepth() const { return m_StackInfo.size(); }
    size_t GetArrayDepth() const { return m_PositionInArray.size(); }

    // Steps over the stored data of a node: the position after it.
    int64_t Walk(const TypeTreeIterator& node, int64_t position);
    // The stored node after this one at its level, in constant time.
    TypeTreeIterator NextSibling(const TypeTreeIterator& node) const;

    // Nodes visited and siblings stepped over for this object so far. A hostile tree can make
    // the walks cost far more than the object's bytes: once the object's budget is spent the
    // read is failed as out of bounds and nothing more of it is walked.
    uint64_t GetWorkDone() const { return m_WorkDone; }
    uint64_t GetWorkBudget() const { return m_WorkBudget; }
    bool IsWorkBudgetSpent() const { return m_WorkDone > m_WorkBudget; }

    // Objects of one file draw the work beyond their own bytes from one allowance of the
    // file, instead of each having a fixed allowance of its own: many objects over few bytes
    // then cost what the file's bytes and trees allow, not that times the object count.
    // Call after Init; SettleSharedWork takes what the read spent beyond its own share.
    static uint64_t FileWorkAllowance(uint64_t storedTreeNodes);
    void DrawWorkFrom(std::atomic<uint64_t>& fileAllowance);
    void SettleSharedWork();

private:
    template<class T>
    void ReadAt(T& data, int64_t position)
    {
        if (position < 0)
        {
            m_Cache.OutOfBoundsError(UINT64_MAX, sizeof(T));
            std::memset(static_cast<void*>(&data), 0, sizeof(T));
            return;
        }
        m_Cache.Read(data, size_t(position));
    }
    void ReadBytesAt(void* data, int64_t position, size_t size);
    // Bytes of the object from position on (0 when beyond it).
    int64_t BytesLeftFrom(int64_t position) const;
    int64_t Clamp(int64_t position) const;
    template<class Element>
    void ReadFixedElements(Element* elements, size_t count);
    void ComputeSubtreeEnds();
    // False once the budget is spent (logged the first time).
    bool SpendWork();

    CachedReader m_Cache;
    MemLabelIdentifier m_MemLabel = kMemSerialization;
    int64_t m_BaseBytePosition = 0;
    int64_t m_BaseByteSize = 0;
    TypeTreeIterator m_OldBaseType;
    dynamic_array<StackedInfo> m_StackInfo;
    StackedInfo* m_CurrentStackInfo = nullptr;
    dynamic_array<ArrayPositionInfo> m_PositionInArray;
    int64_t* m_CurrentArrayPosition = nullptr;
    bool m_DidReadLastProperty = false;
    const AllowNameConversions* m_AllowNameConversions = nullptr;
    // The stored tree's own table (per node, the index just past its subtree) and the nodes
    // of m_OldBaseType's subtree, from m_SubtreeBase on.
    const uint32_t* m_SubtreeEnds = nullptr;
    size_t m_SubtreeBase = 0;
    size_t m_SubtreeCount = 0;
    uint64_t m_WorkDone = 0;
    uint64_t m_WorkBudget = 0;
    uint64_t m_OwnWork = 0; // of the budget, what is the object's own when drawing from a file
    std::atomic<uint64_t>* m_FileAllowance = nullptr;
};

template<class Element>
void SafeBinaryRead::ReadFixedElements(Element* elements, size_t count)
{
    const int64_t dataPosition = m_StackInfo.back().bytePosition;
    const int64_t elementSize = m_StackInfo.back().type.GetNode().m_ByteSize;
    if constexpr (SerializeTraits<Element>::IsBasicType() && !std::is_same_v<Element, bool>)
    {
        // Stored elements of the requested basic type lie back to back: one block read.
        if (elementSize == int64_t(sizeof(Element)))
        {
            ReadBytesAt(elements, dataPosition, count * sizeof(Element));
            if (ConvertEndianess())
                for (size_t k = 0; k < count; ++k)
                    SwapEndianBytes(elements[k]);
            if (m_CurrentArrayPosition != nullptr)
                *m_CurrentArrayPosition = int64_t(count);
            return;
        }
    }
    for (size_t k = 0; k < count; ++k)
    {
        PositionAtFixedElement(dataPosition, int64_t(k));
        SerializeTraits<Element>::Transfer(elements[k], *this);
    }
}

template<class T>
void SafeBinaryRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    using Traits = SerializeTraits<T>;
    using Element = typename Traits::value_type;
    int32_t size = int32_t(data.size());
    if (BeginArrayTransfer("Array", "Array", size) == kNotFound)
        return;
    Traits::ResizeSTLStyleArray(data, size_t(size), m_MemLabel);
    // The container decides how many elements it made room for (a blob allocator may refuse).
    size = int32_t(data.size());
    if (size > 0)
    {
        const char* elementType = SerializeTraits<Element>::GetTypeString(&*data.begin());
        const int found = BeginTransfer("data", elementType, nullptr, SerializeTraits<Element>::TolerateTypeMismatch());
        ResetElementIndex();
        if (found == kFastPathMatchesType)
        {
            if constexpr (Traits::IsContinousMemoryArray())
                ReadFixedElements(&*data.begin(), size_t(size));
            else
            {
                const int64_t dataPosition = m_StackInfo.back().bytePosition;
                int64_t k = 0;
                for (Element& element : data)
                {
                    PositionAtFixedElement(dataPosition, k++);
                    SerializeTraits<Element>::Transfer(element, *this);
                }
            }
            EndTransfer();
        }
        else if (found != kNotFound)
        {
            EndTransfer();
            for (Element& element : data)
                Transfer(element, "data");
        }
    }
    EndArrayTransfer();
}

template<class T>
void SafeBinaryRead::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    using Entry = typename SerializeTraits<T>::value_type;
    int32_t size = int32_t(data.size());
    if (BeginArrayTransfer("Array", "Array", size) == kNotFound)
        return;
    data.clear();
    for (int32_t i = 0; i < size; ++i)
    {
        Entry entry{};
        Transfer(entry, "data");
        if (m_DidReadLastProperty)
            data.insert(std::move(entry));
    }
    EndArrayTransfer();
}
