#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// Reads where Transform's fields sit in a live object (offsetof is not defined for a class with
// virtual functions). Declared a friend of Transform.
struct TransformLayoutForTests
{
    struct Field
    {
        std::string name;
        size_t begin;
        size_t end;
    };

    template<class T>
    static Field Of(const Transform& t, const T& field, const char* name)
    {
        const size_t begin = static_cast<size_t>(reinterpret_cast<const char*>(&field) -
                                                 reinterpret_cast<const char*>(&t));
        return Field{name, begin, begin + sizeof(T)};
    }

    // What the animation frame's write and its notification walk read or write on every bone.
    static std::vector<Field> HotFields(const Transform& t)
    {
        return {Of(t, t.m_LocalRotation, "m_LocalRotation"),
                Of(t, t.m_LocalPosition, "m_LocalPosition"),
                Of(t, t.m_LocalScale, "m_LocalScale"),
                Of(t, t.m_HandlesTransformChanged, "m_HandlesTransformChanged"),
                Of(t, t.m_CachedLocalToWorldValid, "m_CachedLocalToWorldValid"),
                Of(t, t.m_HasChanged, "m_HasChanged"),
                Of(t, t.m_PendingChangeMask, "m_PendingChangeMask"),
                Of(t, t.m_LocalTransformType, "m_LocalTransformType"),
                Of(t, t.m_Children, "m_Children")};
    }

    static Field CachedMatrix(const Transform& t) { return Of(t, t.m_CachedLocalToWorld, "m_CachedLocalToWorld"); }
};

namespace TransformLayoutTests
{
using TransformLayoutTest = ObjectModelTesting::ObjectModelTest;

// An animation frame writes tens of thousands of bones and then walks them all again to notify
// them; every extra cache line per bone is a miss in both passes. The fields both passes touch
// must lie in the object's first two 64-byte lines, and the cached matrix (filled by queries, not
// by the frame) must not sit between them.
TEST_F(TransformLayoutTest, TheFieldsTheAnimationFrameTouchesFitInTheFirstTwoCacheLines)
{
    Transform& t = ObjectModelTesting::MakeTransform("t");
    const size_t kTwoLines = 128;
    const TransformLayoutForTests::Field matrix = TransformLayoutForTests::CachedMatrix(t);
    for (const TransformLayoutForTests::Field& field : TransformLayoutForTests::HotFields(t))
    {
        EXPECT_LE(field.end, kTwoLines) << field.name << " ends at " << field.end;
        EXPECT_LE(field.end, matrix.begin) << field.name << " lies after the cached matrix";
    }
}
} // namespace TransformLayoutTests
