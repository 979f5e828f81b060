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
        const size_t begin =
            static_cast<size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&t));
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
                Of(t, t.m_InlineChild, "m_InlineChild"),
                ChildListWithoutCapacity(t)};
    }

    // The walk reads the list's data pointer and size; the capacity, its last word, only growth
    // reads.
    static Field ChildListWithoutCapacity(const Transform& t)
    {
        Field list = Of(t, t.m_Children, "m_Children");
        list.end -= sizeof(size_t);
        return list;
    }

    static bool ChildListIsInline(const Transform& t) { return t.m_Children.data() == &t.m_InlineChild; }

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

std::vector<std::string> ChildNames(const Transform& parent)
{
    std::vector<std::string> names;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
    {
        const Transform& child = parent.GetChild(i);
        std::string name = child.GetGameObject().GetName();
        if (child.GetParent() != &parent)
            name += " (wrong parent)";
        names.push_back(name);
    }
    return names;
}

// Whether a notification from the parent reaches exactly its listed children.
std::vector<std::string> NamesReachedByTheWalk(Transform& parent)
{
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
        parent.GetChild(i).SetHasChanged(false);
    parent.SendTransformChanged(kPositionChanged);
    std::vector<std::string> names;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
        if (parent.GetChild(i).GetHasChanged())
            names.push_back(parent.GetChild(i).GetGameObject().GetName());
    return names;
}

// The child list lives inside the transform for one child and on the heap from two on. Every
// hierarchy edit must behave the same on either side of that boundary and across it.
TEST_F(TransformLayoutTest, HierarchyEditsBehaveAlikeForZeroOneTwoAndManyChildren)
{
    struct Case
    {
        int children;
        bool inlineAfterAdding;
    } cases[] = {{0, true}, {1, true}, {2, false}, {7, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        Transform& parent = ObjectModelTesting::MakeTransform("parent");
        Transform& other = ObjectModelTesting::MakeTransform("other");
        std::vector<Transform*> children;
        std::vector<std::string> expected;
        for (int i = 0; i < c.children; ++i)
        {
            const std::string name = "c" + std::to_string(i);
            children.push_back(&ObjectModelTesting::MakeTransform(name.c_str(), &parent));
            expected.push_back(name);
        }
        EXPECT_EQ(TransformLayoutForTests::ChildListIsInline(parent), c.inlineAfterAdding);
        EXPECT_EQ(ChildNames(parent), expected);
        EXPECT_EQ(NamesReachedByTheWalk(parent), expected);

        if (c.children >= 2)
        {
            // The last child moves to the front.
            children.back()->SetSiblingIndexInternal(0, true);
            expected.insert(expected.begin(), expected.back());
            expected.pop_back();
            EXPECT_EQ(ChildNames(parent), expected);
            EXPECT_EQ(NamesReachedByTheWalk(parent), expected);
        }

        if (c.children >= 1)
        {
            // The first listed child moves to another parent, then one more is added at the end.
            Transform& moved = parent.GetChild(0);
            ASSERT_TRUE(moved.SetParent(&other, Transform::kLocalPositionStays));
            EXPECT_EQ(ChildNames(other), (std::vector<std::string>{expected.front()}));
            EXPECT_TRUE(TransformLayoutForTests::ChildListIsInline(other));
            expected.erase(expected.begin());
            EXPECT_EQ(ChildNames(parent), expected);
            EXPECT_EQ(NamesReachedByTheWalk(parent), expected);
        }

        ObjectModelTesting::MakeTransform("added", &parent);
        expected.push_back("added");
        EXPECT_EQ(ChildNames(parent), expected);
        EXPECT_EQ(NamesReachedByTheWalk(parent), expected);

        // Every child leaves; the parent walks nothing and takes a child again.
        while (parent.GetChildrenCount() > 0)
            ASSERT_TRUE(
                parent.GetChild(parent.GetChildrenCount() - 1).SetParent(nullptr, Transform::kLocalPositionStays));
        EXPECT_TRUE(ChildNames(parent).empty());
        EXPECT_TRUE(NamesReachedByTheWalk(parent).empty());
        ObjectModelTesting::MakeTransform("again", &parent);
        EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"again"}));
        EXPECT_EQ(NamesReachedByTheWalk(parent), (std::vector<std::string>{"again"}));
    }
}
} // namespace TransformLayoutTests
