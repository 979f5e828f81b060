// The type trees the generator builds for each encoding.
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>
#include <string>

using namespace serialize_test;

namespace
{
// A bool followed by an alignment, with an int after it on request. withInt is never transferred
// itself; it only picks the layout, so one type gives both trees.
struct AlignedBool
{
    static const char* GetTypeString() { return "AlignedBool"; }
    bool m_Flag = false;
    int m_After = 0;
    bool withInt = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
        // Align applies to the field transferred just before it, so it must come directly after
        // m_Flag.
        transfer.Align();
        if (withInt)
            TRANSFER(m_After);
    }
};

// Three ints with the middle one marked as a debug property, so that a skipped index shows up in
// the field after it.
struct DebugFields
{
    static const char* GetTypeString() { return "DebugFields"; }
    int m_A = 0;
    int m_Debug = 0;
    int m_B = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_A);
        // The TRANSFER macro takes no flags, so the field is passed by an explicit call with its
        // name.
        transfer.Transfer(m_Debug, "m_Debug", kDebugPropertyMask);
        TRANSFER(m_B);
    }
};

// Makes the field itself the root of the tree, with no Base node around it. Each line Describe
// returns holds name, type, byte size, meta flags in hex, "array" where it applies, and the index
// after #; the indent is the depth. A size of -1 means variable length.
template<class T>
std::string DescribeField(T& value, const char* name, TransferMetaFlags flags = 0)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.Transfer(value, name, flags);
    return Describe(tree);
}
} // namespace

TEST(ProxyTransfer, AlignmentIsExpressedByFlagsOnly)
{
    AlignedBool one;
    TypeTree tree;
    GenerateTree(one, tree);
    // The bool keeps its size of 1 and carries the alignment as flag 4000. The parent gets 8000,
    // which says that something below it aligns.
    EXPECT_EQ(Describe(tree), "Base AlignedBool 1 8000 #0\n"
                              "  m_Flag bool 1 4000 #1\n");
    AlignedBool two;
    two.withInt = true;
    GenerateTree(two, tree);
    // The size is 1 + 4 = 5: padding between the two fields is not counted. A reader must take it
    // from the 4000 flag, not from the sizes. The tree is reused from above and holds only the new
    // nodes.
    EXPECT_EQ(Describe(tree), "Base AlignedBool 5 8000 #0\n"
                              "  m_Flag bool 1 4000 #1\n"
                              "  m_After int 4 0 #2\n");
}

TEST(ProxyTransfer, ShapesOfStringsContainersReferencesAndTypelessData)
{
    OrvaneStr text;
    // The alignment sits on the Array node, so the string above it has 8000. Of the Array's 4001
    // only the 1 passes on to size and data.
    EXPECT_EQ(DescribeField(text, "m_Name"), "m_Name string -1 8000 #0\n"
                                             "  Array Array -1 4001 array #1\n"
                                             "    size int 4 1 #2\n"
                                             "    data char 1 1 #3\n");
    dynamic_array<float> floats;
    // A flag given for the field reaches every node below it. Unlike the string, this vector has
    // no alignment flag.
    EXPECT_EQ(DescribeField(floats, "m_Floats", 0x10), "m_Floats vector -1 10 #0\n"
                                                       "  Array Array -1 10 array #1\n"
                                                       "    size int 4 10 #2\n"
                                                       "    data float 4 10 #3\n");
    std::map<int, float> map;
    // The element is a pair of fixed size, 4 + 4 = 8, although the map around it is variable.
    EXPECT_EQ(DescribeField(map, "m_Map"), "m_Map map -1 0 #0\n"
                                           "  Array Array -1 0 array #1\n"
                                           "    size int 4 0 #2\n"
                                           "    data pair 8 0 #3\n"
                                           "      first int 4 0 #4\n"
                                           "      second float 4 0 #5\n");
    TestPPtr ref;
    // The size is 4 + 8 = 12, with no padding before the 64-bit ID.
    EXPECT_EQ(DescribeField(ref, "m_Ref"), "m_Ref PPtr<Object> 12 0 #0\n"
                                           "  m_FileID int 4 1 #1\n"
                                           "  m_PathID SInt64 8 1 #2\n");
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    // TransferTypeless adds a child to the current node, so a Base node is opened for it by hand
    // and closed afterwards.
    proxy.BeginTransfer("Base", "Blob", nullptr, 0);
    unsigned size = 0;
    proxy.TransferTypeless(&size, "m_Data");
    proxy.EndTransfer();
    EXPECT_EQ(Describe(tree), "Base Blob -1 8000 #0\n"
                              "  m_Data TypelessData -1 4000 array #1\n"
                              "    size int 4 0 #2\n"
                              "    data UInt8 1 0 #3\n");
}

TEST(ProxyTransfer, SmallValueTypesAndResourceImages)
{
    AABB box;
    // Sizes add up from the leaves: 3 * 4 = 12 for each vector and 2 * 12 = 24 for the box. Flag
    // 200000 is on everything below the root but not on the root itself.
    EXPECT_EQ(DescribeField(box, "m_Bounds"), "m_Bounds AABB 24 0 #0\n"
                                              "  m_Center Vector3f 12 200000 #1\n"
                                              "    x float 4 200000 #2\n"
                                              "    y float 4 200000 #3\n"
                                              "    z float 4 200000 #4\n"
                                              "  m_Extent Vector3f 12 200000 #5\n"
                                              "    x float 4 200000 #6\n"
                                              "    y float 4 200000 #7\n"
                                              "    z float 4 200000 #8\n");
    OrvaneGUID guid;
    EXPECT_EQ(DescribeField(guid, "m_GUID"), "m_GUID GUID 16 0 #0\n"
                                             "  data[0] unsigned int 4 0 #1\n"
                                             "  data[1] unsigned int 4 0 #2\n"
                                             "  data[2] unsigned int 4 0 #3\n"
                                             "  data[3] unsigned int 4 0 #4\n");
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    StreamingInfo info;
    proxy.BeginTransfer("Base", "Texture2D", nullptr, 0);
    proxy.TransferResourceImage(kResourceImageActive, "m_StreamData", info, nullptr, 0);
    proxy.EndTransfer();
    // The string inside makes the whole structure variable, and its alignment shows as 8000 on
    // each ancestor: path, m_StreamData and Base.
    EXPECT_EQ(Describe(tree), "Base Texture2D -1 8000 #0\n"
                              "  m_StreamData StreamingInfo -1 8000 #1\n"
                              "    offset unsigned int 4 0 #2\n"
                              "    size unsigned int 4 0 #3\n"
                              "    path string -1 8000 #4\n"
                              "      Array Array -1 4001 array #5\n"
                              "        size int 4 1 #6\n"
                              "        data char 1 1 #7\n");
}

TEST(ProxyTransfer, VersionsIndicesAndByteOffsets)
{
    DebugFields object;
    TypeTree tree;
    GenerateTree(object, tree);
    // Describe doesn't print the version, so it is read from the root node directly.
    EXPECT_EQ(tree.GetNode(0).m_Version, 3);
    EXPECT_EQ(Describe(tree), "Base DebugFields 12 0 #0\n"
                              "  m_A int 4 0 #1\n"
                              "  m_Debug int 4 1000 #2\n"
                              "  m_B int 4 0 #3\n");
    EXPECT_EQ(TypeTreeIterator(&tree, 3).ByteOffset(), offsetof(DebugFields, m_B));
    EXPECT_EQ(tree.Root().ByteOffset(), 0u);

    // Debug properties lose their index only when asked, and the counter skips them.
    GenerateTree(object, tree, kIgnoreDebugPropertiesForIndex);
    EXPECT_EQ(tree.GetNode(2).m_Index, -1);
    // m_B had index 3 in the first tree. With m_Debug left out of the count it moves up to 2,
    // while its node position stays 3.
    EXPECT_EQ(tree.GetNode(3).m_Index, 2);

    // A script object's fields record their offset with bit 31 set.
    DebugFields script;
    TypeTree scriptTree;
    // The object is declared as only 4 bytes long, so m_A alone lies inside it and m_Debug, at
    // offset 4, counts as outside.
    ProxyTransfer proxy(scriptTree, 0, &object, 4);
    proxy.SetScriptingObject(&script, int(sizeof(script)));
    proxy.BeginTransfer("Base", "Mixed", reinterpret_cast<char*>(&object), 0);
    proxy.Transfer(script.m_B, "m_B");
    proxy.Transfer(object.m_Debug, "m_Outside");
    proxy.EndTransfer();
    // With 4-byte ints m_B is at offset 8, so the stored value is 0x80000008.
    EXPECT_EQ(TypeTreeIterator(&scriptTree, 1).ByteOffset(), 0x80000000u | offsetof(DebugFields, m_B));
    // m_Debug lies in neither the 4-byte object nor the script object and gets all bits set. That
    // value has bit 31 set too, so code reading offsets must test for it before taking bit 31 as
    // the sign of a script field.
    EXPECT_EQ(TypeTreeIterator(&scriptTree, 2).ByteOffset(), 0xFFFFFFFFu);
}

TEST(ProxyTransfer, ClosingMoreNodesThanOpenedLeavesNoCurrentNode)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.BeginTransfer("Base", "Thing", nullptr, 0);
    proxy.EndTransfer();
    // One close more than was opened. It must leave no current node rather than fall back to Base.
    proxy.EndTransfer();
    proxy.Align();
    EXPECT_TRUE(proxy.GetActiveNode().IsNull());
    // Had Base stayed current, the Align call would have left its flag here.
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, 0u);
}
