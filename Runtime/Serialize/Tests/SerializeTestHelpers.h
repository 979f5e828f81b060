/*
 * Runs an object's Transfer template against different transfer classes to get bytes, a type tree,
 * or a filled object. WriteToBytes and GenerateTree produce the stream and its description;
 * ReadFromBytes needs only the stream and relies on an identical layout, while SafeReadFromBytes
 * takes both and matches the fields through the tree. All of them name the root "Base", which has
 * to agree between the stored tree and the read. The remaining helpers print a tree as text, write
 * it in two binary forms, or swap a stream's byte order.
 */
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
#include "tools/serialized-file/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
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
    // A compile-time answer, so transfer code can pick out references by type without an object at
    // hand.
    static constexpr bool IsObjectReference() { return true; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    bool operator==(const TestPPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    // Gives the references an order, which sorted containers such as std::set and std::map need.
    bool operator<(const TestPPtr& o) const { return m_InstanceID < o.m_InstanceID; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The ID travels in the 32-bit m_FileID. m_PathID is written as 0, and whatever is read
        // for it is dropped.
        int fileID = m_InstanceID;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
        // Writers and tree generation run this same function, so the member is assigned only when
        // a value has really been read.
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
    // The flag takes one byte; aligning here moves the reference that follows to the next multiple
    // of 4.
    transfer.Align();
    // Spelled out instead of using TRANSFER, because the macro call has no place for the flag.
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

// The order of these calls is the stream layout, and the streamed reader depends on it. A new
// field has to be added here as well as to Fill and operator==, or it is either not stored or not
// checked.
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
    // A byte array can end anywhere: with its 4-byte count, the 5 bytes of Fill end 9 bytes after
    // an aligned start and are padded to 12. The 3 bytes of m_StdBytes end at 7 and are padded to
    // 8.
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
    // When writing, this is the size that gets stored; when reading, TransferTypeless overwrites
    // it with the stored one.
    unsigned typelessSize = unsigned(m_Typeless.size());
    transfer.TransferTypeless(&typelessSize, "m_Typeless");
    // The array must have its final size before data() is taken below, since the bytes are read
    // straight into that memory.
    if (TransferFunction::IsReading())
        m_Typeless.resize_initialized(typelessSize, 0);
    transfer.TransferTypelessData(typelessSize, m_Typeless.data());
}

template<class T>
dynamic_array<uint8_t> WriteToBytes(T& object, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> bytes;
    // The writer fills `bytes` through this object, so CompleteWriting has to run before the array
    // is returned; it finishes the output.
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
    // The order matters: the cache needs its source and range before the first field is
    // transferred, and End afterwards yields the position reached. A test can compare that with
    // bytes.size() to see whether everything was consumed.
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(object, "Base");
    return cache.End();
}

// One line per node: depth-indented "name type size flags [array] #index".
inline std::string Describe(const TypeTree& tree)
{
    std::string out;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        const TypeTreeNode& r = node.GetNode();
        char line[256];
        // An empty string printed with a width of twice the level makes the indentation, so level
        // 2 starts after 4 spaces. snprintf cuts a line that would exceed 255 characters, and its
        // line break is lost with it.
        snprintf(line, sizeof(line), "%*s%s %s %d %x%s #%d\n", r.m_Level * 2, "", node.Name(), node.Type(),
                 r.m_ByteSize, r.m_MetaFlag, r.m_IsArray ? " array" : "", r.m_Index);
        out += line;
    }
    return out;
}

template<class T>
void GenerateTree(T& object, TypeTree& tree, TransferInstructionFlags flags = 0)
{
    // Without the reset, nodes of an earlier object in the same tree would remain.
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
    // By default the root type is the one T gives itself. Passing rootType lets a caller read as
    // if the object had another type name.
    reader.TransferWithTypeString(object, "Base", rootType ? rootType : SerializeTraits<T>::GetTypeString(&object));
    return cache.End();
}

// The braces accept only constants that fit a byte: a literal such as 256 is rejected when
// compiling instead of being cut down.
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
// Meant for a freshly constructed object. Most fields are assigned, but curve keys and m_Refs are
// appended, so a second call would leave four references instead of two.
inline void AllFamilies::Fill()
{
    m_Bool = true;
    m_SInt8 = -5;
    m_UInt8 = 200;
    m_Char = 'q';
    m_SInt16 = -12345;
    m_UInt16 = 54321;
    m_Int = -123456789;
    m_UInt = 3000000000u;
    m_SInt64 = -1234567890123456789ll;
    m_UInt64 = 0xFEDCBA9876543210ull;
    m_Float = 1.5f;
    m_Double = -2.25;
    m_String = "hello";
    m_ConstantString.assign("a constant", kMemString);
    m_Floats = {1.0f, 2.0f, 3.0f};
    m_UInts = {7u, 0xFFFFFFFFu};
    m_Bytes = {1, 2, 3, 4, 5};
    m_StdBytes = {9, 8, 7};
    m_Vector2s = {Vector2f(1, 2), Vector2f(3, 4)};
    m_Vector3s = {Vector3f(5, 6, 7)};
    m_Curve.GetKeys().push_back(KeyframeTpl<float>(0.0f, 1.0f));
    m_Curve.GetKeys().push_back(KeyframeTpl<float>(1.0f, 2.0f));
    m_Curve.SetPostInfinity(2);
    m_Bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    m_GUID = OrvaneGUID(1, 2, 3, 4);
    m_Ref.m_InstanceID = 42;
    m_Refs.push_back(TestPPtr{-7});
    m_Refs.push_back(TestPPtr{11});
    m_Map[3] = "three";
    // Inserted after key 3 but sorted before it, so the map is iterated in an order different from
    // that of insertion.
    m_Map[-1] = "minus one";
    m_Set = {5, 1, 9};
    m_Nested.resize(2);
    m_Nested[0].m_Flag = true;
    m_Nested[0].m_Ref.m_InstanceID = 100;
    m_Nested[0].m_Label = "first";
    // The second element keeps its default flag and reference, so the array holds both a fully set
    // and a mostly default entry.
    m_Nested[1].m_Label = "second element";
    m_Streaming.offset = 64;
    m_Streaming.size = 4096;
    m_Streaming.path = "archive:/res";
    m_Typeless = {0xAA, 0xBB, 0xCC};
}

inline bool AllFamilies::operator==(const AllFamilies& o) const
{
    // The key counts are compared first, so GetKey(i) is in range for both curves.
    auto sameKeys = [](const AnimationCurve& a, const AnimationCurve& b)
    {
        if (a.GetKeyCount() != b.GetKeyCount())
            return false;
        for (int i = 0; i < a.GetKeyCount(); ++i)
            if (a.GetKey(i) != b.GetKey(i))
                return false;
        return a.GetInternalPreInfinity() == b.GetInternalPreInfinity() && a.GetRotationOrder() == b.GetRotationOrder();
    };
    auto sameArray = [](const auto& a, const auto& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
    // The chain stops at the first difference. m_Nested is compared through Nested's own
    // operator==, which in turn compares the references by their ID.
    return m_Bool == o.m_Bool && m_SInt8 == o.m_SInt8 && m_UInt8 == o.m_UInt8 && m_Char == o.m_Char &&
           m_SInt16 == o.m_SInt16 && m_UInt16 == o.m_UInt16 && m_Int == o.m_Int && m_UInt == o.m_UInt &&
           m_SInt64 == o.m_SInt64 && m_UInt64 == o.m_UInt64 && m_Float == o.m_Float && m_Double == o.m_Double &&
           m_String == o.m_String && m_ConstantString == o.m_ConstantString && sameArray(m_Floats, o.m_Floats) &&
           sameArray(m_UInts, o.m_UInts) && sameArray(m_Bytes, o.m_Bytes) && m_StdBytes == o.m_StdBytes &&
           sameArray(m_Vector2s, o.m_Vector2s) && sameArray(m_Vector3s, o.m_Vector3s) && sameKeys(m_Curve, o.m_Curve) &&
           m_Bounds == o.m_Bounds && m_GUID == o.m_GUID && m_Ref == o.m_Ref && sameArray(m_Refs, o.m_Refs) &&
           m_Map == o.m_Map && m_Set == o.m_Set && m_Nested == o.m_Nested &&
           m_Streaming.offset == o.m_Streaming.offset && m_Streaming.size == o.m_Streaming.size &&
           m_Streaming.path == o.m_Streaming.path && sameArray(m_Typeless, o.m_Typeless);
}
// Reversing the bytes in place is its own inverse, so applying it twice restores the value. The
// caller has to make sure that position + size lies within the array.
inline void SwapAt(dynamic_array<uint8_t>& bytes, size_t position, size_t size)
{
    std::reverse(bytes.begin() + position, bytes.begin() + position + size);
}

// Turns a native stream into the other byte order by walking its type tree: every basic
// value of 2, 4 or 8 bytes is reversed in place, counts included.
inline size_t SwapStreamByTree(const TypeTreeIterator& node, dynamic_array<uint8_t>& bytes, size_t position)
{
    return SwapStreamAlongTypeTree(node, bytes.data(), bytes.size(), position);
}
} // namespace serialize_test

namespace serialize_test
{
// The stored forms of a tree, as a serialized file holds them (native byte order).
inline void AppendInt(dynamic_array<uint8_t>& out, int32_t value)
{
    // Copies the int as it lies in memory, which is what makes the output native: on a
    // little-endian machine 1 becomes 01 00 00 00.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    for (int i = 0; i < 4; ++i)
        out.push_back(p[i]);
}

inline dynamic_array<uint8_t> WriteTypeTreeBlob(const TypeTree& tree)
{
    dynamic_array<uint8_t> out;
    // Two counts come first, 8 bytes in all, because the two blocks behind them have no end
    // marker: the number of nodes and the size of the string buffer in bytes.
    AppendInt(out, int32_t(tree.GetNodeCount()));
    AppendInt(out, int32_t(tree.GetStringBuffer().size()));
    // The nodes are copied as one raw block beginning at node 0, so the tree needs at least one
    // node, and they have to lie next to each other in memory.
    const uint8_t* nodes = reinterpret_cast<const uint8_t*>(&tree.GetNode(0));
    for (size_t i = 0; i < tree.GetNodeCount() * sizeof(TypeTreeNode); ++i)
        out.push_back(nodes[i]);
    for (char c : tree.GetStringBuffer())
        out.push_back(uint8_t(c));
    return out;
}

// Writes the tree depth first, each node followed by its whole subtree. A node is its type and
// name, each ended by a zero byte, and then six ints, 24 bytes.
inline void WriteTypeTreeNodes(const TypeTreeIterator& node, dynamic_array<uint8_t>& out)
{
    for (const char* text : {node.Type(), node.Name()})
    {
        for (const char* c = text; *c; ++c)
            out.push_back(uint8_t(*c));
        out.push_back(0);
    }
    const TypeTreeNode& record = node.GetNode();
    AppendInt(out, record.m_ByteSize);
    AppendInt(out, record.m_Index);
    AppendInt(out, record.m_IsArray);
    AppendInt(out, record.m_Version);
    AppendInt(out, int32_t(record.m_MetaFlag));
    // The children are counted in a pass of their own because the number has to stand before them;
    // without it a reader could not tell where a node's subtree ends. A root with two leaves gives
    // a record with 2 followed by two records with 0.
    int32_t children = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++children;
    AppendInt(out, children);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteTypeTreeNodes(child, out);
}
} // namespace serialize_test
