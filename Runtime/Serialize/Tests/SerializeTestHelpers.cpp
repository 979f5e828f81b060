/*
 * Fills a sample object with recognisable values, compares two such objects field by field, and
 * reverses the byte order of a stream by following its type tree. Because the filled values differ
 * from the defaults, a field lost between writing and reading makes the comparison fail. The tree
 * walk is recursive: each call handles one node at a given position and returns the position
 * behind it, which the caller passes on to the next node.
 */
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <algorithm>

namespace serialize_test
{
void AllFamilies::Fill()
{
    m_Bool = true;
    m_SInt8 = -5;
    m_UInt8 = 200;
    m_Char = 'q';
    m_SInt16 = -12345;
    m_UInt16 = 54321;
    m_Int = -123456789;
    // Above the largest signed 32-bit value, so treating it as signed anywhere would change it.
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
    m_Map[-1] = "minus one";
    m_Set = {5, 1, 9};
    m_Nested.resize(2);
    m_Nested[0].m_Flag = true;
    m_Nested[0].m_Ref.m_InstanceID = 100;
    m_Nested[0].m_Label = "first";
    m_Nested[1].m_Label = "second element";
    m_Streaming.offset = 64;
    m_Streaming.size = 4096;
    m_Streaming.path = "archive:/res";
    m_Typeless = {0xAA, 0xBB, 0xCC};
}

bool AllFamilies::operator==(const AllFamilies& o) const
{
    auto sameKeys = [](const AnimationCurve& a, const AnimationCurve& b)
    {
        if (a.GetKeyCount() != b.GetKeyCount())
            return false;
        for (int i = 0; i < a.GetKeyCount(); ++i)
            if (a.GetKey(i) != b.GetKey(i))
                return false;
        return a.GetInternalPreInfinity() == b.GetInternalPreInfinity() && a.GetRotationOrder() == b.GetRotationOrder();
    };
    // Uses only == on the elements, so a type such as TestPPtr, which declares no !=, can be
    // compared too. The sizes are checked first, which keeps b[i] in range.
    auto sameArray = [](const auto& a, const auto& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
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
} // namespace serialize_test

namespace serialize_test
{
static void SwapAt(dynamic_array<uint8_t>& bytes, size_t position, size_t size)
{
    std::reverse(bytes.begin() + position, bytes.begin() + position + size);
}

size_t SwapStreamByTree(const TypeTreeIterator& node, dynamic_array<uint8_t>& bytes, size_t position)
{
    const TypeTreeNode& record = node.GetNode();
    if (record.m_IsArray)
    {
        int32_t count;
        // The count is copied out while it is still in native order, since it drives the loop
        // below. After the swap it would be unusable here: a count of 3 would read as 50331648.
        std::memcpy(&count, bytes.data() + position, 4);
        SwapAt(bytes, position, 4);
        position += 4;
        // The first child of an array node is its size, which has just been handled, so the second
        // one describes the element. That one node is walked again for each element.
        const TypeTreeIterator element = node.Children().Next();
        for (int32_t i = 0; i < count; ++i)
            position = SwapStreamByTree(element, bytes, position);
    }
    else if (node.Children().IsNull())
    {
        // Single bytes have no order to reverse and are only stepped over.
        if (record.m_ByteSize > 1)
            SwapAt(bytes, position, size_t(record.m_ByteSize));
        position += size_t(record.m_ByteSize);
    }
    else
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapStreamByTree(child, bytes, position);
    // Padding is not a node of its own but a flag on the node before it. The position is rounded
    // up to a multiple of 4 from the start of the buffer, so 5 becomes 8 and 8 stays 8.
    if (record.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~size_t(3);
    return position;
}
} // namespace serialize_test
