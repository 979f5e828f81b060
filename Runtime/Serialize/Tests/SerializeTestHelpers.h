#pragma once
// Test helpers: a test-only object reference, a class holding every value family, and
// one-call wrappers around the transfer functions over memory.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace serialize_test
{
// An object reference without a persistent manager: the instance ID itself is stored.
struct TestPPtr
{
    int m_InstanceID = 0;

    static const char* GetTypeString() { return "PPtr<Object>"; }
    static constexpr bool IsObjectReference() { return true; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    bool operator==(const TestPPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator<(const TestPPtr& o) const { return m_InstanceID < o.m_InstanceID; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int fileID = m_InstanceID;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
        if (TransferFunction::IsReading())
            m_InstanceID = fileID;
    }
};

struct Nested
{
    DECLARE_SERIALIZE(Nested)
    bool m_Flag = false;
    TestPPtr m_Ref;
    OrvaneStr m_Label;
    bool operator==(const Nested& o) const { return m_Flag == o.m_Flag && m_Ref == o.m_Ref && m_Label == o.m_Label; }
};

template<class TransferFunction>
void Nested::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Flag);
    transfer.Align();
    transfer.Transfer(m_Ref, "m_Ref", kStrongPPtrMask);
    TRANSFER(m_Label);
}

struct AllFamilies
{
    DECLARE_SERIALIZE(AllFamilies)

    bool m_Bool = false;
    int8_t m_SInt8 = 0;
    uint8_t m_UInt8 = 0;
    char m_Char = 0;
    int16_t m_SInt16 = 0;
    uint16_t m_UInt16 = 0;
    int m_Int = 0;
    unsigned m_UInt = 0;
    int64_t m_SInt64 = 0;
    uint64_t m_UInt64 = 0;
    float m_Float = 0;
    double m_Double = 0;
    OrvaneStr m_String;
    ConstantString m_ConstantString;
    dynamic_array<float> m_Floats;
    dynamic_array<unsigned> m_UInts;
    dynamic_array<uint8_t> m_Bytes;
    std::vector<uint8_t> m_StdBytes;
    dynamic_array<Vector2f> m_Vector2s;
    dynamic_array<Vector3f> m_Vector3s;
    AnimationCurve m_Curve;
    AABB m_Bounds;
    OrvaneGUID m_GUID;
    TestPPtr m_Ref;
    dynamic_array<TestPPtr> m_Refs;
    std::map<int, OrvaneStr> m_Map;
    std::set<int> m_Set;
    std::vector<Nested> m_Nested;
    StreamingInfo m_Streaming;
    dynamic_array<uint8_t> m_Typeless;

    void Fill();
    bool operator==(const AllFamilies& o) const;
};

template<class TransferFunction>
void AllFamilies::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Bool);
    TRANSFER(m_SInt8);
    TRANSFER(m_UInt8);
    TRANSFER(m_Char);
    transfer.Align();
    TRANSFER(m_SInt16);
    TRANSFER(m_UInt16);
    TRANSFER(m_Int);
    TRANSFER(m_UInt);
    TRANSFER(m_SInt64);
    TRANSFER(m_UInt64);
    TRANSFER(m_Float);
    TRANSFER(m_Double);
    TRANSFER(m_String);
    TRANSFER(m_ConstantString);
    TRANSFER(m_Floats);
    TRANSFER(m_UInts);
    TRANSFER(m_Bytes);
    transfer.Align();
    TRANSFER(m_StdBytes);
    transfer.Align();
    TRANSFER(m_Vector2s);
    TRANSFER(m_Vector3s);
    TRANSFER(m_Curve);
    TRANSFER(m_Bounds);
    TRANSFER(m_GUID);
    transfer.Transfer(m_Ref, "m_Ref", kStrongPPtrMask);
    TRANSFER(m_Refs);
    TRANSFER(m_Map);
    TRANSFER(m_Set);
    TRANSFER(m_Nested);
    transfer.TransferResourceImage(kResourceImageInactive, "m_Streaming", m_Streaming, nullptr, 0);
    unsigned typelessSize = unsigned(m_Typeless.size());
    transfer.TransferTypeless(&typelessSize, "m_Typeless");
    if (TransferFunction::IsReading())
        m_Typeless.resize_initialized(typelessSize, 0);
    transfer.TransferTypelessData(typelessSize, m_Typeless.data());
}

template<class T>
dynamic_array<uint8_t> WriteToBytes(T& object, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(flags, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(object, "Base");
    cache.CompleteWriting();
    return bytes;
}

// Reads with the streamed reader; returns the final position.
template<bool kSwap, class T>
size_t ReadFromBytes(const dynamic_array<uint8_t>& bytes, T& object, TransferInstructionFlags flags = 0)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(flags);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(object, "Base");
    return cache.End();
}

template<class T>
void GenerateTree(T& object, TypeTree& tree, TransferInstructionFlags flags = 0)
{
    tree.Reset();
    ProxyTransfer proxy(tree, flags, &object, int(sizeof(T)));
    proxy.Transfer(object, "Base");
}

// Reads against a stored tree; returns the final position.
template<class T>
size_t SafeReadFromBytes(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, T& object,
                         TransferInstructionFlags flags = 0, const char* rootType = nullptr)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored.Root(), 0, int64_t(bytes.size()), flags);
    cache.InitRead(cacher, 0, bytes.size());
    reader.TransferWithTypeString(object, "Base", rootType ? rootType : SerializeTraits<T>::GetTypeString(&object));
    return cache.End();
}

inline dynamic_array<uint8_t> Bytes(std::initializer_list<uint8_t> values)
{
    dynamic_array<uint8_t> out;
    for (uint8_t v : values)
        out.push_back(v);
    return out;
}
} // namespace serialize_test

namespace serialize_test
{
// Turns a native stream into the other byte order by walking its type tree: every basic
// value of 2, 4 or 8 bytes is reversed in place, counts included.
size_t SwapStreamByTree(const TypeTreeIterator& node, dynamic_array<uint8_t>& bytes, size_t position);
} // namespace serialize_test
