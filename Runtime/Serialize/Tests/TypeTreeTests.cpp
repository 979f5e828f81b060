/*
 * Builds type trees by hand, from byte arrays and from a serialized object, and checks how they
 * store names, link nodes, load and compare. Nodes lie in one array, each parent before its
 * children, and a node's level gives its place in the hierarchy. Names are offsets into either the
 * shared table of common strings or the tree's own buffer. Stored trees come in two forms, a flat
 * blob of fixed-size records and a recursive node form, and ReadTypeTree picks one by version.
 * Damaged input has to be refused in both forms.
 */
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace TypeTreeTests
{
using namespace serialize_test;
using serialize_test::Bytes;

namespace
{
// A tree: root "Base" of type "Thing" (own buffer) with "m_Int" ("int") and "m_Name" ("string").
TypeTree MakeSmallTree()
{
    // Several tests rely on the positions this gives: the root is node 0, m_Int is node 1 and
    // m_Name is node 2.
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "Thing");
    tree.AssignNameString(tree.Root(), "Base");
    TypeTreeIterator a = tree.AddChild(tree.Root());
    tree.AssignTypeString(a, "int");
    tree.AssignNameString(a, "m_Int");
    tree.GetNode(a.GetIndex()).m_ByteSize = 4;
    TypeTreeIterator b = tree.AddChild(tree.Root());
    tree.AssignTypeString(b, "string");
    tree.AssignNameString(b, "m_Name");
    return tree;
}

dynamic_array<uint8_t> Concat(std::initializer_list<dynamic_array<uint8_t>> parts)
{
    dynamic_array<uint8_t> out;
    for (const auto& part : parts)
        for (uint8_t b : part)
            out.push_back(b);
    return out;
}

// Includes the terminating zero, which is how strings end in the node form.
dynamic_array<uint8_t> Text(const char* text)
{
    dynamic_array<uint8_t> out;
    for (const char* c = text; *c; ++c)
        out.push_back(uint8_t(*c));
    out.push_back(0);
    return out;
}

void Append(dynamic_array<uint8_t>& out, const dynamic_array<uint8_t>& part)
{
    for (uint8_t b : part)
        out.push_back(b);
}

dynamic_array<uint8_t> LE(int32_t v)
{
    dynamic_array<uint8_t> out;
    AppendInt(out, v);
    return out;
}
} // namespace

// Stored names compare as the reader needs: two entries of the common table only as the same
// entry, anything else by its text, null only with null.
TEST(TypeTree, StoredStringsCompareByEntryOrByText)
{
    // These pointers lead into the common table itself, which the comparison of two entries
    // depends on. The std::string objects below hold the same kind of text at addresses outside
    // the table, so those cases must fall back to comparing characters.
    const char* common = GetCommonStringTable().FindCommonString("m_Name");
    const char* otherCommon = GetCommonStringTable().FindCommonString("m_Script");
    ASSERT_NE(common, nullptr);
    ASSERT_NE(otherCommon, nullptr);
    // sameStart differs from copy only at the fourth character, so a comparison that stops after
    // the first few bytes would wrongly accept it.
    const std::string copy = "m_Name", prefix = "m_Na", longer = "m_Names", sameStart = "m_Nbme", empty = "";
    const std::string otherEmpty = "";
    const struct
    {
        const char* stored;
        const char* text;
        bool equal;
        const char* what;
    } cases[] = {
        {nullptr, nullptr, true, "null with null"},
        {nullptr, "m_Name", false, "null with text"},
        {"m_Name", nullptr, false, "text with null"},
        {common, common, true, "one common entry"},
        {common, otherCommon, false, "two common entries"},
        {common, copy.c_str(), true, "a common entry with its text elsewhere"},
        {copy.c_str(), common, true, "text with its common entry"},
        {copy.c_str(), "m_Name", true, "equal text in two places"},
        {copy.c_str(), prefix.c_str(), false, "a prefix"},
        {prefix.c_str(), copy.c_str(), false, "longer text"},
        {copy.c_str(), longer.c_str(), false, "one more byte"},
        {copy.c_str(), sameStart.c_str(), false, "the same first bytes"},
        {"r", "g", false, "another first byte"},
        {empty.c_str(), otherEmpty.c_str(), true, "two empty texts"},
        {empty.c_str(), copy.c_str(), false, "empty with text"},
        {copy.c_str(), empty.c_str(), false, "text with empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeTreeStringEquals(c.stored, c.text), c.equal) << c.what;
}

// Stored trees refer to common strings by offset, so moving an entry would change the meaning of
// existing data. Each text is followed by a zero byte: "Array" at 49 takes 6 bytes, which puts
// "Base" at 55.
TEST(TypeTree, CommonStringsHaveTheirFixedOffsets)
{
    struct Case
    {
        const char* text;
        uint32_t offset;
    };
    const Case cases[] = {{"AABB", 0},
                          {"Array", 49},
                          {"Base", 55},
                          {"bool", 76},
                          {"char", 81},
                          {"ColorRGBA", 86},
                          {"data", 106},
                          {"double", 117},
                          {"first", 155},
                          {"float", 161},
                          {"GUID", 208},
                          {"int", 222},
                          {"map", 241},
                          {"m_Name", 427},
                          {"m_Script", 490},
                          {"pair", 543},
                          {"PPtr<Material>", 581},
                          {"PPtr<Object>", 633},
                          {"PPtr<Sprite>", 659},
                          {"Quaternionf", 741},
                          {"Rectf", 753},
                          {"second", 778},
                          {"set", 785},
                          {"size", 795},
                          {"SInt16", 800},
                          {"SInt32", 807},
                          {"SInt64", 814},
                          {"SInt8", 821},
                          {"staticvector", 827},
                          {"string", 840},
                          {"UInt16", 907},
                          {"UInt32", 914},
                          {"UInt64", 921},
                          {"UInt8", 928},
                          {"unsigned int", 934},
                          {"vector", 981},
                          {"Vector2f", 988},
                          {"Vector3f", 997},
                          {"Vector4f", 1006},
                          {"m_ScriptingClassIdentifier", 1015},
                          {"", 1042}};
    TypeTree tree;
    for (const Case& c : cases)
    {
        // The top bit marks an offset into the common table; without it the offset points into the
        // tree's own buffer. "int" at 222 is therefore stored as 0x800000DE.
        EXPECT_EQ(tree.CreateString(c.text), c.offset | 0x80000000u) << c.text;
        EXPECT_STREQ(tree.GetString(c.offset | 0x80000000u), c.text);
    }
    // Common strings are only referred to, so none of the calls above may have copied text into
    // the tree.
    EXPECT_TRUE(tree.GetStringBuffer().empty());
}

TEST(TypeTree, OwnNamesAreStoredOnce)
{
    TypeTree tree;
    EXPECT_EQ(tree.CreateString("m_Speed"), 0u);
    // "m_Speed" fills bytes 0 to 7 with its terminating zero, so the next name starts at 8. Asking
    // for "m_Speed" again finds the first copy, and the buffer stays at 16 bytes.
    EXPECT_EQ(tree.CreateString("m_Other"), 8u);
    EXPECT_EQ(tree.CreateString("m_Speed"), 0u);
    EXPECT_EQ(tree.GetStringBuffer().size(), 16u);
}

TEST(TypeTree, NewTreeAndIteratorNavigation)
{
    TypeTree fresh;
    const TypeTreeNode& root = fresh.GetNode(0);
    EXPECT_EQ(root.m_Version, 1);
    EXPECT_EQ(root.m_Level, 0);
    EXPECT_EQ(root.m_ByteSize, -1);
    EXPECT_EQ(root.m_Index, -1);

    TypeTree tree = MakeSmallTree();
    TypeTreeIterator name = tree.Root().Children().Next();
    // The new node directly follows its parent in the array. Next on the parent must not mistake
    // this deeper node for a sibling, and Last on the root's children must still give the parent.
    TypeTreeIterator array = tree.AddChild(name); // a grandchild after the last child
    EXPECT_STREQ(tree.Root().Children().Name(), "m_Int");
    EXPECT_STREQ(name.Type(), "string");
    EXPECT_TRUE(name.Next().IsNull());
    EXPECT_TRUE(array.Next().IsNull());
    EXPECT_EQ(array.Father(), name);
    EXPECT_EQ(name.Father(), tree.Root());
    EXPECT_TRUE(tree.Root().Father().IsNull());
    EXPECT_EQ(tree.Root().Children().Last(), name);
    // 0xFFFFFFFF is what a node without an assigned offset reports.
    EXPECT_EQ(name.ByteOffset(), 0xFFFFFFFFu);
    // Byte offsets are kept in a table indexed by m_Index, so the index has to be set before the
    // offset is assigned. Index 3 makes the table grow to four entries, and entry 0, which nobody
    // assigned, reads as unset.
    tree.GetNode(name.GetIndex()).m_Index = 3;
    tree.AssignByteOffset(name, 24);
    EXPECT_EQ(name.ByteOffset(), 24u);
    EXPECT_EQ(tree.GetByteOffsets().size(), 4u);
    EXPECT_EQ(tree.GetByteOffsets()[0], 0xFFFFFFFFu);
}

TEST(TypeTree, BlobFormGoldenBytesInBothByteOrders)
{
    // Two nodes; the own buffer holds "Thing\0" (offset 0); the rest are common strings.
    const dynamic_array<uint8_t> little =
        Bytes({2,    0,   0,   0,    6,    0,    0,    0, // node count, buffer size
               1,    0,   0,   0,    0,    0,    0,    0,
               55,   0,   0,   0x80, 0xFF, 0xFF, 0xFF, 0xFF, // root: v1, "Thing", "Base", -1
               0,    0,   0,   0,    0x00, 0x80, 0,    0,    // index 0, flags 0x8000
               2,    0,   1,   0,    222,  0,    0,    0x80,
               0xAB, 1,   0,   0x80, 4,    0,    0,    0, // v2 depth 1 "int" "m_Name" 4
               1,    0,   0,   0,    0x00, 0x40, 0,    0, // index 1, flags 0x4000
               'T',  'h', 'i', 'n',  'g',  0});
    // The same content with each multi-byte number reversed. Level, array flag and the characters
    // are single bytes and keep their places.
    const dynamic_array<uint8_t> big =
        Bytes({0,    0,    0,    2, 0, 0, 0, 6, 0, 1,    0,    0, 0,    0,    0,   0,    0x80, 0,   0,   55,   0xFF,
               0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0, 2,    1,    0,   0x80, 0,    0,   222, 0x80, 0,
               1,    0xAB, 0,    0, 0, 4, 0, 0, 0, 1,    0,    0, 0x40, 0x00, 'T', 'h',  'i',  'n', 'g', 0});
    // The blob is 8 bytes of counts, two records of 24 bytes and 6 bytes of text. A record holds
    // version (2 bytes), level and array flag (1 each), then type offset, name offset, byte size,
    // index and flags (4 each). The child's name bytes 0xAB, 1, 0, 0x80 give 0x800001AB: the
    // common string at 427, "m_Name".
    for (bool swap : {false, true})
    {
        const dynamic_array<uint8_t>& bytes = swap ? big : little;
        // These versions use the blob form. Version 11 is absent because it is stored in the node
        // form, as the next golden test shows.
        for (int version : {10, 12, 15})
        {
            TypeTree tree;
            const uint8_t* cursor = bytes.data();
            ASSERT_TRUE(ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap));
            // The cursor must stop exactly behind the string buffer, since whatever follows the
            // tree is read from there.
            EXPECT_EQ(cursor, bytes.data() + bytes.size());
            ASSERT_EQ(tree.GetNodeCount(), 2u);
            EXPECT_STREQ(tree.Root().Type(), "Thing");
            EXPECT_STREQ(tree.Root().Name(), "Base");
            const TypeTreeNode& child = tree.GetNode(1);
            EXPECT_EQ(child.m_Version, 2);
            EXPECT_EQ(child.m_Level, 1);
            EXPECT_EQ(child.m_IsArray, 0);
            EXPECT_EQ(child.m_ByteSize, 4);
            EXPECT_EQ(child.m_Index, 1);
            EXPECT_EQ(child.m_MetaFlag, 0x4000u);
            EXPECT_STREQ(tree.Root().Children().Name(), "m_Name");
            EXPECT_EQ(tree.GetNode(0).m_MetaFlag, 0x8000u);
        }
    }
    // The blob form written back from a tree is the same record array.
    TypeTree tree;
    const uint8_t* cursor = little.data();
    ASSERT_TRUE(tree.BlobRead(cursor, little.data() + little.size(), 15, false));
    // Writing needs no swap flag here: the result is compared with the little-endian bytes that
    // the tree was read from.
    const dynamic_array<uint8_t> again = WriteTypeTreeBlob(tree);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), little.begin(), little.end()));
}

// Each case spoils one thing in a valid three-node blob. BlobRead must return false and leave the
// cursor where it was, so a caller never continues from the middle of a broken tree.
TEST(TypeTree, MalformedBlobsAreRefused)
{
    TypeTree good = MakeSmallTree();
    const dynamic_array<uint8_t> blob = WriteTypeTreeBlob(good);
    struct Case
    {
        const char* what;
        size_t at; // byte to overwrite (SIZE_MAX: none)
        uint8_t value;
        size_t cut; // bytes dropped from the end
    };
    // Record positions: 8 bytes of counts, then 24 per node, which puts node 1 at 32 and node 2 at
    // 56. Within a record, byte 2 is the level and the name offset starts at byte 8.
    const size_t node1 = 8 + 24, node2 = 8 + 48;
    // Levels must form a proper hierarchy. Node 1 at level 0 would be another root, and node 2 at
    // level 3 directly after a node at level 1 would have no parent.
    const Case cases[] = {
        {"cut inside the buffer", SIZE_MAX, 0, 1},
        {"cut inside the nodes", SIZE_MAX, 0, blob.size() - 20},
        {"only the counts", SIZE_MAX, 0, blob.size() - 8},
        {"negative node count", 3, 0x80, 0},
        {"zero nodes", 0, 0, 0},
        {"negative buffer size", 7, 0xFF, 0},
        {"root below level 0", 2, 1, 0},
        {"second root", node1 + 2, 0, 0},
        {"level skips", node2 + 2, 3, 0},
        {"own name past the buffer", node1 + 8, 200, 0},
        {"common name past the buffer", node1 + 9, 0x10, 0},
        {"buffer without its NUL", blob.size() - 1, 'x', 0},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes = blob;
        if (c.at != SIZE_MAX)
        {
            bytes[c.at] = c.value;
            // A count of zero needs all four of its bytes cleared, not just the first.
            if (c.at == 0)
                bytes[1] = bytes[2] = bytes[3] = 0;
        }
        bytes.resize_uninitialized(bytes.size() - c.cut);
        TypeTree tree;
        const uint8_t* cursor = bytes.data();
        EXPECT_FALSE(tree.BlobRead(cursor, bytes.data() + bytes.size(), 15, false)) << c.what;
        EXPECT_EQ(cursor, bytes.data()) << c.what;
    }
}

// The node form stores type and name as text, then numbers, and ends each node with its child
// count; the children follow at once. Version 9 has size, index, array flag, version and flags.
// Version 3 lacks index and flags, and version 2 has one more number after the size.
TEST(TypeTree, NodeFormGoldenBytesPerVersion)
{
    // Root "Thing"/"Base" with one child "SInt32"/"m_Value": 4 bytes, index 1, version 3, flags 0x4000.
    const dynamic_array<uint8_t> v9 =
        Concat({Text("Thing"), Text("Base"), LE(-1), LE(0), LE(0), LE(1), LE(0x8000), LE(1), Text("SInt32"),
                Text("m_Value"), LE(4), LE(1), LE(0), LE(3), LE(0x4000), LE(0)});
    // The child's array flag and version are deliberately too wide for their fields: 0x101 is kept
    // as 1 in eight bits, and 0x10003 as 3 in sixteen.
    const dynamic_array<uint8_t> v3 = Concat({Text("Thing"), Text("Base"), LE(-1), LE(0), LE(1), LE(1), Text("UInt32"),
                                              Text("m_Value"), LE(4), LE(0x101), LE(0x10003), LE(0)});
    // The number 77 must be consumed but appears in none of the fields checked below. If it were
    // not skipped, it would end up as the index.
    const dynamic_array<uint8_t> v2 =
        Concat({Text("Thing"), Text("Base"), LE(-1), LE(77), LE(0), LE(0), LE(1), LE(0x8000), LE(1), Text("SInt32"),
                Text("m_Value"), LE(4), LE(77), LE(1), LE(0), LE(3), LE(0x4000), LE(0)});
    struct Case
    {
        int version;
        const dynamic_array<uint8_t>* bytes;
        const char* type;
        int index;
        uint8_t isArray;
        int16_t nodeVersion;
        uint32_t flags;
    };
    // Old type names are translated while reading: "SInt32" becomes "int" and "UInt32" becomes
    // "unsigned int". Version 3 stores no index and no flags, so -1 and 0 are expected there.
    const Case cases[] = {{9, &v9, "int", 1, 0, 3, 0x4000},
                          {11, &v9, "int", 1, 0, 3, 0x4000},
                          {3, &v3, "unsigned int", -1, 1, 3, 0},
                          {2, &v2, "int", 1, 0, 3, 0x4000}};
    for (const Case& c : cases)
    {
        TypeTree tree;
        const uint8_t* cursor = c.bytes->data();
        ASSERT_TRUE(ReadTypeTree(tree, cursor, c.bytes->data() + c.bytes->size(), c.version, false)) << c.version;
        EXPECT_EQ(cursor, c.bytes->data() + c.bytes->size());
        ASSERT_EQ(tree.GetNodeCount(), 2u);
        TypeTreeIterator child = tree.Root().Children();
        EXPECT_STREQ(child.Type(), c.type) << c.version;
        // The translated type must be a pointer into the common table, not a copy in the tree's
        // own buffer.
        EXPECT_TRUE(Orvane::CommonString::IsInBuffer(child.Type()));
        EXPECT_STREQ(child.Name(), "m_Value");
        EXPECT_EQ(child.GetNode().m_ByteSize, 4);
        EXPECT_EQ(child.GetNode().m_Index, c.index);
        EXPECT_EQ(child.GetNode().m_IsArray, c.isArray);
        EXPECT_EQ(child.GetNode().m_Version, c.nodeVersion);
        EXPECT_EQ(child.GetNode().m_MetaFlag, c.flags);
        EXPECT_STREQ(tree.Root().Type(), "Thing");
    }
    // Every cut of a node-form tree is refused.
    for (size_t cut = 0; cut < v9.size(); ++cut)
    {
        TypeTree tree;
        const uint8_t* cursor = v9.data();
        EXPECT_FALSE(ReadTypeTree(tree, cursor, v9.data() + cut, 9, false)) << cut;
    }
}

TEST(TypeTree, ChildCountAndDepthLimits)
{
    // Writes a root that announces the given number of children, followed by the children. For -1
    // the loop does not run, so only the root is written.
    auto wide = [](int children)
    {
        dynamic_array<uint8_t> out =
            Concat({Text("Thing"), Text("Base"), LE(-1), LE(0), LE(0), LE(1), LE(0), LE(children)});
        for (int i = 0; i < children; ++i)
        {
            Append(out, Concat({Text("int"), Text("m_A"), LE(4), LE(i + 1), LE(0), LE(1), LE(0), LE(0)}));
            if (children > 5000)
                break; // the count alone is refused
        }
        return out;
    };
    // Writes a chain in which each node announces one child and the last announces none. The root
    // counts as a level, so deep(50) holds 50 nodes, the deepest of them 49 steps below the root.
    auto deep = [](int levels)
    {
        dynamic_array<uint8_t> out;
        for (int i = 0; i < levels; ++i)
            Append(out, Concat({Text("Thing"), Text("m_Next"), LE(-1), LE(i), LE(0), LE(1), LE(0),
                                LE(i + 1 < levels ? 1 : 0)}));
        return out;
    };
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> bytes;
        bool accepted;
    };
    // The pairs sit on both sides of each limit: 5000 children and 50 levels are still accepted,
    // one more is not.
    const Case cases[] = {{"5000 children", wide(5000), true},
                          {"5001 children", wide(5001), false},
                          {"negative child count", wide(-1), false},
                          {"50 levels", deep(50), true},
                          {"51 levels", deep(51), false}};
    for (const Case& c : cases)
    {
        CapturedLog log;
        TypeTree tree;
        const uint8_t* cursor = c.bytes.data();
        EXPECT_EQ(ReadTypeTree(tree, cursor, c.bytes.data() + c.bytes.size(), 9, false), c.accepted) << c.what;
        // Refusal and message go together: a refused tree must log the error and an accepted one
        // must not.
        EXPECT_EQ(log.Contains("Fatal error while reading file. Header is invalid!"), !c.accepted) << c.what;
    }
}

// Compatible means that bytes written for one tree can be read directly with the other. Names,
// types, sizes, versions and the number of children therefore all count, while among the meta
// flags only 0x4000 does.
TEST(TypeTree, CompatibilityLooksAtAlignmentOnlyAmongMetaFlags)
{
    struct Case
    {
        const char* what;
        void (*change)(TypeTree&);
        bool compatible;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Each one changes a
    // single property of a tree that otherwise equals its partner.
    const Case cases[] = {
        {"same", [](TypeTree&) {}, true},
        {"alignment bit", [](TypeTree& t) { t.GetNode(1).m_MetaFlag |= 0x4000; }, false},
        {"other meta bits", [](TypeTree& t) { t.GetNode(1).m_MetaFlag |= 0x8041; }, true},
        {"byte size", [](TypeTree& t) { t.GetNode(1).m_ByteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.GetNode(2).m_Version = 2; }, false},
        {"field name", [](TypeTree& t) { t.AssignNameString(TypeTreeIterator(&t, 1), "m_Other"); }, false},
        {"type name", [](TypeTree& t) { t.AssignTypeString(TypeTreeIterator(&t, 1), "float"); }, false},
        {"extra child", [](TypeTree& t) { t.AddChild(t.Root()); }, false},
    };
    for (const Case& c : cases)
    {
        TypeTree a = MakeSmallTree();
        TypeTree b = MakeSmallTree();
        c.change(b);
        // Asked in both directions, because a surplus child has to be noticed whether it is in the
        // first tree or the second.
        EXPECT_EQ(IsStreamedBinaryCompatible(a.Root(), b.Root()), c.compatible) << c.what;
        EXPECT_EQ(IsStreamedBinaryCompatible(b.Root(), a.Root()), c.compatible) << c.what;
    }
}

TEST(TypeTree, PathSearchWithoutEnteringArrays)
{
    // No Fill is needed: the searches below look only at the tree, and its nodes are there without
    // any elements in the containers.
    AllFamilies object;
    TypeTree tree;
    GenerateTree(object, tree);
    EXPECT_STREQ(FindAttributeInTypeTreeNoArrays(tree.Root(), "m_Bounds.m_Extent.z").Type(), "float");
    EXPECT_STREQ(FindAttributeInTypeTreeNoArrays(tree.Root(), "m_String.Array.size").Type(), "int");
    // Each part of a path must match a whole field name. "m_Ext" is only the beginning of
    // "m_Extent", so nothing is found.
    EXPECT_TRUE(FindAttributeInTypeTreeNoArrays(tree.Root(), "m_Bounds.m_Ext").IsNull());
    EXPECT_TRUE(FindAttributeInTypeTreeNoArrays(tree.Root(), "m_Nothing").IsNull());
    // Returns the position of the first dot, or the length of the text if there is none. That is
    // why both calls give 3, and why the last part of a path needs no special case.
    EXPECT_EQ(FindTypeTreeSeperator("m_A.m_B"), 3u);
    EXPECT_EQ(FindTypeTreeSeperator("m_A"), 3u);
}
} // namespace TypeTreeTests
