/*
 * Builds small transform hierarchies with the fixture's MakeTransform and checks lookups by path,
 * path building and name search against them. Lookup results are compared by address, so a
 * different object with the same name would fail. A relative lookup walks from a given transform,
 * a global one starts from the scene's objects, and both return null when a step finds no match.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/TransformPath.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;

using TransformPathTest = ObjectModelTest;

TEST_F(TransformPathTest, RelativePathsFollowNamesParentsAndSiblings)
{
    Transform& root = MakeTransform("Body");
    Transform& a = MakeTransform("Arm", &root);
    Transform& hand = MakeTransform("Hand", &a);
    Transform& b = MakeTransform("B", &root);
    // The name begins with two dots, so a lookup that took any leading ".." as a step to the
    // parent would miss this child.
    Transform& dots = MakeTransform("..x", &a);

    EXPECT_EQ(FindRelativeTransformWithPath(root, ""), &root);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "Arm/Hand"), &hand);
    EXPECT_EQ(FindRelativeTransformWithPath(a, ".."), &root);
    EXPECT_EQ(FindRelativeTransformWithPath(a, "../B"), &b);
    EXPECT_EQ(FindRelativeTransformWithPath(a, "..x"), &dots);
    // The root has no parent, so stepping up fails instead of staying where it is.
    EXPECT_EQ(FindRelativeTransformWithPath(root, ".."), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "../B"), nullptr);
    // "Ar" is a prefix of "Arm"; a path component has to match the whole name.
    EXPECT_EQ(FindRelativeTransformWithPath(root, "Ar"), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "Arm/Foot"), nullptr);
}

TEST_F(TransformPathTest, SiblingsWithTheSameNameAreAllTried)
{
    Transform& root = MakeTransform("root");
    // This first A has no children, so the search must back out of it and try the second A to
    // reach B.
    MakeTransform("A", &root);
    Transform& second = MakeTransform("A", &root);
    Transform& target = MakeTransform("B", &second);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "A/B"), &target);
}

TEST_F(TransformPathTest, ActiveOnlyAppliesToTheFirstLevel)
{
    Transform& root = MakeTransform("root");
    Transform& inactive = MakeTransform("A", &root);
    Transform& active = MakeTransform("Active", &root);
    Transform& grandchild = MakeTransform("G", &active);
    inactive.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    // The grandchild is inactive itself, yet "Active/G" still finds it: the flag filters the
    // direct children of the start and no deeper level.
    grandchild.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "A", true), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "A", false), &inactive);
    EXPECT_EQ(FindRelativeTransformWithPath(root, "Active/G", true), &grandchild);
}

TEST_F(TransformPathTest, GlobalLookupStartsAtActiveObjectsAndASlashAtRoots)
{
    Transform& top = MakeTransform("Top");
    Transform& a = MakeTransform("A", &top);
    Transform& c = MakeTransform("C", &a);
    Transform& ab = MakeTransform("AB");
    // A exists but lies below Top, and a leading slash admits roots only. Without the slash the
    // next lookup finds it.
    EXPECT_EQ(FindActiveTransformWithPath("/A"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("A"), &a);
    EXPECT_EQ(FindActiveTransformWithPath("/Top/A/C"), &c);
    EXPECT_EQ(FindActiveTransformWithPath("AB"), &ab);
    EXPECT_EQ(FindActiveTransformWithPath("AB/C"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);
    // A leading slash makes even a relative lookup leave its start and begin again at the roots.
    EXPECT_EQ(FindRelativeTransformWithPath(c, "/Top"), &top);
}

TEST_F(TransformPathTest, PathsAndNameSearches)
{
    Transform& root = MakeTransform("r");
    Transform& a = MakeTransform("a", &root);
    Transform& b = MakeTransform("b", &a);
    Transform& c = MakeTransform("c", &b);
    Transform& other = MakeTransform("other");
    EXPECT_EQ(CalculateTransformPath(c, &c), "");
    EXPECT_EQ(CalculateTransformPath(c, nullptr), "r/a/b/c");
    EXPECT_EQ(CalculateTransformPath(c, &a), "b/c");
    // other is not an ancestor of c, so the walk up runs to the root and gives the full path.
    EXPECT_EQ(CalculateTransformPath(c, &other), "r/a/b/c");
    OrvaneStr path;
    AppendTransformPath(path, "x");
    AppendTransformPath(path, "y");
    EXPECT_EQ(std::string(path.c_str()), "x/y");
    EXPECT_EQ(FindTransformWithName(&root, "b"), &b);
    EXPECT_EQ(FindTransformWithName(&root, "r"), &root);
    EXPECT_EQ(FindTransformWithName(&root, "zz"), nullptr);
}

TEST_F(TransformPathTest, NestingDeeperThanTheRecursionCapGivesNull)
{
    // 2,100 levels of ".." : each step recurses once.
    Transform* t = &MakeTransform("0");
    // t ends at depth 2099. Going up 2050 steps would reach depth 49, which does have a child "n",
    // so the null below can come only from the cap.
    for (int i = 1; i < 2100; ++i)
        t = &MakeTransform("n", t);
    std::string up;
    for (int i = 0; i < 2050; ++i)
        up += "../";
    up += "n";
    EXPECT_EQ(FindRelativeTransformWithPath(*t, up.c_str()), nullptr);
    std::string shorter;
    for (int i = 0; i < 1500; ++i)
        shorter += "../";
    EXPECT_NE(FindRelativeTransformWithPath(*t, shorter.c_str()), nullptr);
}
