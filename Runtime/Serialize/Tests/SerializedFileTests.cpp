// The stored object file reader over files written by the test writer: the header and
// metadata checks of every layout in both byte orders, forged counts and sizes, truncation at
// every cut point, legacy script references and class patching.
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The bytes outlive the file that reads them.
struct OpenedSerializedFile
{
    // Opens a private copy of the content and keeps the outcome in result instead of asserting it,
    // so tests of refused files can use it too. With the defaults reading starts at the first byte
    // and the length sets no limit below the stream's own; tests pass an offset or length to place
    // the file inside a longer stream or to cut it short.
    OpenedSerializedFile(const std::vector<uint8_t>& content, uint32_t readOffset = 0,
                         uint32_t streamLength = 0xFFFFFFFFu, uint32_t options = 0)
    {
        bytes.assign(content.begin(), content.end());
        file = new SerializedFile();
        result = file->InitializeRead(std::make_unique<MemoryCacheReader>(bytes), ResourceImageGroup(), options,
                                      readOffset, streamLength);
    }
    // The destructor body runs before the members are destroyed, so the file is released while the
    // bytes its reader was built over still exist. The file is given up through Release, not
    // delete.
    ~OpenedSerializedFile() { file->Release(); }
    // A copy would release the same file a second time, and its file would still read from the
    // bytes of the first.
    OpenedSerializedFile(const OpenedSerializedFile&) = delete;
    OpenedSerializedFile& operator=(const OpenedSerializedFile&) = delete;

    dynamic_array<uint8_t> bytes;
    SerializedFile* file = nullptr;
    // Holds a failure value until InitializeRead has returned.
    int result = -1;
};

// Makes an object whose type ID and class ID are equal; tests that need them to differ change one
// afterwards. The contents depend on the ID and the position, modulo 256: ID 7 starts 49, 50, 51
// and ID -5 starts 221, 222, 223.
SerializedFileWriterObject SerializedTestObject(int64_t id, int16_t classID, size_t size)
{
    SerializedFileWriterObject object;
    object.localID = id;
    object.typeID = classID;
    object.classID = classID;
    object.bytes.resize(size);
    for (size_t i = 0; i < size; ++i)
        object.bytes[i] = uint8_t(id * 7 + int64_t(i));
    return object;
}

// Two objects of an odd size, so every later entry and object needs padding. Files before
// version 7 store no engine version, so they carry type trees to be accepted.
SerializedFileDescription SerializedTestFile(int version, bool bigEndian)
{
    // Built once and never deleted, because the description holds a bare pointer to it and is
    // returned by value: the tree has to outlive each description made here.
    static const TypeTree* const tree = []
    {
        TypeTree* made = new TypeTree();
        made->AssignTypeString(made->Root(), "Thing");
        made->AssignNameString(made->Root(), "Base");
        return made;
    }();
    SerializedFileDescription file;
    file.version = version;
    file.bigEndian = bigEndian;
    file.typeTrees = version < 7;
    file.types.push_back({});
    file.types.back().classID = 1;
    // The pointer is set for each version, even where typeTrees is false.
    file.types.back().tree = tree;
    // The IDs ascend, so file order and ID order agree here; the negative one shows whether a
    // 32-bit ID is sign-extended. After these 13 bytes the second object needs three bytes of
    // padding to start on a multiple of four.
    file.objects.push_back(SerializedTestObject(-5, 1, 13));
    file.objects.push_back(SerializedTestObject(7, 1, 9));
    return file;
}

// For the header words, which the forging tests patch the same way in both byte orders. The shifts
// are 24, 16, 8 and 0, so 0x01020304 is stored as 01 02 03 04. It overwrites in place without a
// bounds check: at + 4 must not exceed the size.
void PutBigEndianWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// For words of the metadata and of the objects, which follow the byte order of the file, unlike
// the header words. The memcpy branch stores the host's own order, so it stands for little-endian
// on a little-endian host.
void PutFileWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value, bool bigEndian)
{
    if (bigEndian)
        PutBigEndianWord(bytes, at, value);
    else
        std::memcpy(bytes.data() + at, &value, 4);
}

// A behaviour layout in which m_Script lies either behind a field of fixed size or, with
// variableFirst, behind a string as well. The string's byte size is -1, so no fixed offset for
// m_Script can be worked out from the tree; the legacy script test relies on that to make the open
// fail.
TypeTree SerializedTestBehaviourTree(bool variableFirst)
{
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "MonoBehaviour");
    tree.AssignNameString(tree.Root(), "Base");
    auto add = [&](const char* type, const char* name, int size, uint32_t flags)
    {
        // The node is reached again by its index after the strings are assigned; no reference to
        // it is held across the calls that change the tree.
        TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.AssignTypeString(child, type);
        tree.AssignNameString(child, name);
        tree.GetNode(child.GetIndex()).m_ByteSize = size;
        tree.GetNode(child.GetIndex()).m_MetaFlag = flags;
    };
    if (variableFirst)
        add("string", "m_Name", -1, 0);
    add("bool", "m_Enabled", 1, 0x4000);
    add("PPtr<MonoScript>", "m_Script", 8, 0);
    return tree;
}

// Version 1 is left out because the reader refuses it with -1, and 16 because it gives 1; the
// header test covers both by patching the version word.
const int kAllVersions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
} // namespace

// The writer reports where it put things in the layout, and the reader has to arrive at the same
// absolute positions from the bytes alone. A wrong field width or padding rule in one version
// shows up as a shifted start or size.
TEST(SerializedFile, EveryVersionAndByteOrderOpensAndFindsItsObjectsAtTheirBytes)
{
    for (int version : kAllVersions)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedFileDescription description = SerializedTestFile(version, big);
            SerializedFileLayout layout;
            const std::vector<uint8_t> bytes = WriteSerializedFile(description, &layout);
            OpenedSerializedFile opened(bytes);
            ASSERT_EQ(opened.result, 0);
            EXPECT_EQ(opened.file->IsBigEndian(), big);
            const auto& objects = opened.file->GetObjects();
            ASSERT_EQ(objects.size(), 2u);
            // Before 14 the identifiers are 32 bits, sign-extended.
            EXPECT_EQ(objects[0].first, -5);
            EXPECT_EQ(objects[1].first, 7);
            for (size_t i = 0; i < 2; ++i)
            {
                EXPECT_EQ(objects[i].second.byteStart, layout.objectStarts[i]);
                EXPECT_EQ(objects[i].second.byteSize, description.objects[i].bytes.size());
                EXPECT_EQ(objects[i].second.byteStart % 4, 0u);
                // The description has no script types, so the index must be -1, also in versions
                // that do not store one.
                EXPECT_EQ(objects[i].second.scriptTypeIndex, -1);
            }
            EXPECT_TRUE(opened.file->IsAvailable(7));
            // 6 lies between the two stored IDs, so a search that settles for the nearest entry
            // would be caught here.
            EXPECT_FALSE(opened.file->IsAvailable(6));
            EXPECT_EQ(opened.file->GetClassID(-5), 1);
            EXPECT_EQ(opened.file->GetHighestID(), 7);
            // The test leaves the platform at the description's default, read back as 9. Versions
            // before 8 report -2 instead of a platform from the file.
            EXPECT_EQ(opened.file->GetTargetPlatform(), version >= 8 ? 9 : -2);
        }
}

// The objects are stored as 7, -5, 3, but GetObjects must list them as -5, 3, 7, each still paired
// with its own bytes.
TEST(SerializedFile, AnObjectTableOutOfIdentifierOrderStillFindsEveryObject)
{
    SerializedFileDescription description = SerializedTestFile(15, false);
    std::swap(description.objects[0], description.objects[1]); // 7 stored before -5
    description.objects.push_back(SerializedTestObject(3, 1, 5));
    SerializedFileLayout layout;
    OpenedSerializedFile opened(WriteSerializedFile(description, &layout));
    ASSERT_EQ(opened.result, 0);
    // Listed in ID order, each with its position in the file: -5 was stored second, so its index
    // is 1. Start and size are compared through that index and not through the sorted position.
    const struct
    {
        int64_t id;
        size_t stored;
    } cases[] = {{-5, 1}, {3, 2}, {7, 0}};
    const auto& objects = opened.file->GetObjects();
    ASSERT_EQ(objects.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(cases[i].id);
        EXPECT_TRUE(opened.file->IsAvailable(cases[i].id));
        EXPECT_EQ(objects[i].first, cases[i].id);
        EXPECT_EQ(objects[i].second.byteStart, layout.objectStarts[cases[i].stored]);
        EXPECT_EQ(objects[i].second.byteSize, description.objects[cases[i].stored].bytes.size());
    }
    EXPECT_EQ(opened.file->GetHighestID(), 7);
}

// Lookups in file order take a shortcut from the one found before; every order must find
// what the search finds, the first stored entry of an ID that is stored twice included.
TEST(SerializedFile, LookupsInAnyOrderFindTheFirstStoredEntryOfEachID)
{
    SerializedFileDescription description = SerializedTestFile(15, false);
    description.objects.clear();
    // Holds the expected class of each ID. emplace leaves an existing key alone, so the first
    // class added wins, which is the rule the reader is held to.
    std::map<int64_t, int> firstClass;
    auto add = [&](int64_t id, int16_t classID)
    {
        description.objects.push_back(SerializedTestObject(id, classID, 4));
        firstClass.emplace(id, classID);
    };
    // 21 is stored here with class 2 and again inside the run below with class 1, so 2 is
    // expected. 20 is the other way round: class 1 inside the run, then class 2 after it, so 1 is
    // expected.
    add(21, 2);
    for (int64_t id = 1; id <= 40; ++id)
        add(id, 1);
    add(20, 2);
    OpenedSerializedFile opened(WriteSerializedFile(description));
    ASSERT_EQ(opened.result, 0);
    std::vector<int64_t> order;
    // 0 and 41 were never stored, so each sweep also begins and ends with a miss.
    for (int64_t id = 0; id <= 41; ++id)
        order.push_back(id);
    for (int64_t id = 41; id >= 0; --id)
        order.push_back(id);
    // Mixes repeats, steps of one in both directions around the doubled IDs, long jumps and a miss
    // between hits. The lookups run on one opened file, so whatever a lookup remembers is carried
    // into the next one.
    for (int64_t id : {20, 20, 21, 21, 19, 22, 21, 20, 0, 40, 1})
        order.push_back(id);
    for (int64_t id : order)
    {
        auto found = firstClass.find(id);
        // An ID that is not stored has class 0.
        EXPECT_EQ(opened.file->GetClassID(id), found == firstClass.end() ? 0 : found->second) << id;
    }
}

// Each row takes a file that would open, changes one thing in its bytes and states the result: -1
// for a refusal, 1 for version 16, 0 where the change must not matter.
TEST(SerializedFile, HeaderAndMetadataChecksGiveTheirResult)
{
    struct Case
    {
        const char* name;
        int version;
        // Changes the written file; the layout says where things are.
        std::function<void(std::vector<uint8_t>&, const SerializedFileLayout&, bool big)> forge;
        int result;
    };
    // The patches show the header: metadata size at byte 0, file size at 4, version at 8 and, in
    // the newer layout, data offset at 12 and the endianness byte at 16. Version 8 keeps that byte
    // directly before the metadata and ignores the word at 12. Positions inside the metadata vary
    // with the version, so they come from the writer's layout.
    const Case cases[] = {
        {"shorter than a header", 15, [](auto& b, auto&, bool) { b.resize(19); }, -1},
        {"version 1", 15, [](auto& b, auto&, bool) { PutBigEndianWord(b, 8, 1); }, -1},
        {"version 16", 15, [](auto& b, auto&, bool) { PutBigEndianWord(b, 8, 16); }, 1},
        {"metadata size all ones", 15, [](auto& b, auto&, bool) { PutBigEndianWord(b, 0, 0xFFFFFFFFu); }, -1},
        {"data offset past file size", 9, [](auto& b, auto&, bool) { PutBigEndianWord(b, 12, uint32_t(b.size()) + 1); },
         -1},
        {"file size 0", 9, [](auto& b, auto&, bool) { PutBigEndianWord(b, 4, 0); }, -1},
        {"file size past the stream", 15, [](auto& b, auto&, bool) { PutBigEndianWord(b, 4, uint32_t(b.size()) + 1); },
         -1},
        {"metadata past the file size", 15, [](auto& b, auto&, bool) { PutBigEndianWord(b, 0, uint32_t(b.size())); },
         -1},
        {"endianness byte 2", 15, [](auto& b, auto&, bool) { b[16] = 2; }, -1},
        {"old layout: endianness byte 2", 8, [](auto& b, auto& l, bool) { b[l.metadataStart - 1] = 2; }, -1},
        {"old layout: metadata size 0", 8, [](auto& b, auto&, bool) { PutBigEndianWord(b, 0, 0); }, -1},
        {"old layout: metadata larger than the file", 8,
         [](auto& b, auto&, bool) { PutBigEndianWord(b, 0, uint32_t(b.size()) + 1); }, -1},
        {"old layout ignores the data offset", 8, [](auto& b, auto&, bool) { PutBigEndianWord(b, 12, 0xFFFFFFF0u); },
         0},
        // The last object ends exactly at the data end; one byte less of file is one too few.
        {"object one byte past the data end", 15,
         [](auto& b, auto&, bool) { PutBigEndianWord(b, 4, uint32_t(b.size()) - 1); }, -1},
        {"object count beyond the block", 15,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.objectCountAt, 0x7FFFFFFF, big); }, -1},
        {"negative object count", 12,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.objectCountAt, 0xFFFFFFFFu, big); }, -1},
        {"type-tree flag 255", 15, [](auto& b, auto& l, bool) { b[l.typeCountAt - 1] = 255; }, -1},
        {"type-tree flag 2", 13, [](auto& b, auto& l, bool) { b[l.typeCountAt - 1] = 2; }, -1},
        {"type count beyond the block", 14,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.typeCountAt, 0x10000000, big); }, -1},
        {"external count beyond the block", 15,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.externalCountAt, 0x7FFFFFFF, big); }, -1},
        {"old layout: external count beyond the block", 6,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.externalCountAt, 0x01000000, big); }, -1},
        {"object start overflows 32 bits", 15,
         [](auto& b, auto& l, bool big) { PutFileWord(b, l.objectCountAt + 4 + 4 + 4, 0xFFFFFFF0u, big); }, -1},
    };
    for (const Case& c : cases)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (big ? " big" : " little"));
            SerializedFileLayout layout;
            // Written afresh for each row and byte order, so one forgery cannot reach the next.
            std::vector<uint8_t> bytes = WriteSerializedFile(SerializedTestFile(c.version, big), &layout);
            c.forge(bytes, layout, big);
            // Opened after the forging, because a row may also change the length: the first cuts
            // the file to 19 bytes.
            OpenedSerializedFile opened(bytes);
            EXPECT_EQ(opened.result, c.result);
        }
}

// A prefix of 1 or 3 moves the file so that an offset 4n within it lies at 4n + 1 or 4n + 3 in the
// stream. Padding worked out from stream positions would then misplace the object entries, while
// prefix 0 would hide the mistake.
TEST(SerializedFile, EntryPaddingCountsFromTheMetadataStartNotTheStream)
{
    for (bool big : {false, true})
        for (uint32_t prefix : {0u, 1u, 3u})
        {
            SCOPED_TRACE(testing::Message() << "prefix " << prefix << (big ? " big" : " little"));
            const std::vector<uint8_t> file = WriteSerializedFile(SerializedTestFile(15, big));
            std::vector<uint8_t> stream(prefix, 0xEE);
            stream.insert(stream.end(), file.begin(), file.end());
            // With a byte after the file as well, the stream is longer than the file, so the
            // length has to be passed in and cannot be taken from the stream.
            stream.push_back(0xEE);
            OpenedSerializedFile opened(stream, prefix, uint32_t(file.size()));
            ASSERT_EQ(opened.result, 0);
            EXPECT_TRUE(opened.file->IsAvailable(-5));
            EXPECT_TRUE(opened.file->IsAvailable(7));
            EXPECT_EQ(opened.file->GetReadOffset(), prefix);
        }
}

// Every cut of the stream is refused, and so is every cut of the metadata block that leaves
// out more than the trailing string's terminator (a string may end at the block's end).
TEST(SerializedFile, TruncationAtEveryCutPointIsRefused)
{
    for (int version : kAllVersions)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedFileDescription description = SerializedTestFile(version, big);
            // One script type and one external are added so that cuts also fall inside those two
            // tables.
            description.scriptTypes.push_back({0, 3});
            description.externals.push_back({"other", 0, OrvaneGUID(1, 2, 3, 4)});
            SerializedFileLayout layout;
            const std::vector<uint8_t> bytes = WriteSerializedFile(description, &layout);
            for (size_t cut = 0; cut < bytes.size(); ++cut)
            {
                // Only the stated length shrinks; the full bytes stay in memory. The reader has to
                // respect the length it was given, not the end of the buffer.
                OpenedSerializedFile opened(bytes, 0, uint32_t(cut));
                ASSERT_EQ(opened.result, -1) << "stream cut at " << cut;
            }
            if (version < 9)
                continue;
            // Stops short of the cut that drops just the last byte: with a metadata size of 100,
            // size runs from 0 to 98. Adding to size instead of subtracting from the unsigned
            // metadataSize also avoids a wrap at 0.
            for (uint32_t size = 0; size + 1 < layout.metadataSize; ++size)
            {
                std::vector<uint8_t> forged = bytes;
                PutBigEndianWord(forged, 0, size);
                // Opened for each size, though the result is checked just for the shorter ones.
                // The limit is the offset of the external count, its 4 bytes and the 21 bytes
                // stored ahead of the path; a cut beyond that may leave a shorter but well-formed
                // path.
                OpenedSerializedFile opened(forged);
                // The external path may run to the block end; only cuts before it must fail.
                if (size < layout.externalCountAt - layout.metadataStart + 4 + (version >= 6 ? 1 : 0) + 20)
                {
                    ASSERT_EQ(opened.result, -1) << "metadata cut at " << size;
                }
            }
        }
}

// Another platform is refused with or without type trees. Another engine version is refused only
// if the file has objects, has no type trees and the check is on. A number after a line break in
// the version string decides instead of the version: 0.9.1f2 with 2 opens, while 1.0.0f1 with 3 is
// refused although the version matches.
TEST(SerializedFile, TargetPlatformAndEngineVersionAreChecked)
{
    struct Case
    {
        const char* name;
        int32_t platform;
        bool typeTrees;
        bool objects;
        const char* versionString;
        uint32_t options;
        int result;
        // A part of the expected log text; null requires that nothing at all was logged.
        const char* message;
    };
    const Case cases[] = {
        {"another build target", 5, false, true, "", 0, -1, "File's Build target is: 5\n"},
        {"another build target with type trees", 13, true, true, "", 0, -1, "File's Build target is: 13\n"},
        {"same engine version", 9, false, true, "", 0, 0, nullptr},
        {"other engine version", 9, false, true, "0.9.1f2", 0, -1,
         "Invalid serialized file version. File: \"MemoryStream\". Expected version: 1.0.0f1. Actual version: "
         "0.9.1f2."},
        {"compatibility number 2", 9, false, true, "0.9.1f2\n2", 0, 0, nullptr},
        {"compatibility number 3", 9, false, true, "1.0.0f1\n3", 0, -1, "Invalid serialized file version."},
        {"other version without objects", 9, false, false, "0.1", 0, 0, nullptr},
        {"other version with type trees", 9, true, true, "0.1", 0, 0, nullptr},
        {"other version, check switched off", 9, false, true, "0.1", 0x1000000, 0, nullptr},
    };
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "Thing");
    tree.AssignNameString(tree.Root(), "Base");
    for (const Case& c : cases)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (big ? " big" : " little"));
            SerializedFileDescription description = SerializedTestFile(15, big);
            description.targetPlatform = c.platform;
            description.typeTrees = c.typeTrees;
            description.types[0].tree = &tree;
            description.versionString = c.versionString;
            if (!c.objects)
                description.objects.clear();
            // Must exist before the file is opened, since the messages are logged during the open.
            CapturedLog log;
            OpenedSerializedFile opened(WriteSerializedFile(description), 0, 0xFFFFFFFFu, c.options);
            EXPECT_EQ(opened.result, c.result);
            if (c.message)
                EXPECT_TRUE(log.Contains(c.message)) << log.Text();
            else
                EXPECT_EQ(log.Text(), "");
        }
}

// From version 13 the type is stored under a negative type ID, while the object's class stays 114;
// before that the type ID is the class ID itself. The tree has to be found through the object's
// type ID in both schemes.
TEST(SerializedFile, TypeTreesAndScriptTypesAreKeptPerType)
{
    TypeTree tree = SerializedTestBehaviourTree(false);
    for (int version : {9, 11, 12, 13, 15})
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedFileDescription description;
            description.version = version;
            description.bigEndian = big;
            description.types.push_back({});
            description.types[0].classID = version >= 13 ? -3 : 114;
            // Sets a single word that is not the first, so the check of u32[2] below also notices
            // a hash read from the wrong position.
            description.types[0].scriptID[2] = 0xABCD;
            description.types[0].tree = &tree;
            SerializedFileWriterObject object = SerializedTestObject(4, 114, 12);
            object.typeID = description.types[0].classID;
            object.scriptTypeIndex = 0;
            description.objects.push_back(object);
            // A 64-bit identifier needs version 14 (the writer refuses it before).
            const int64_t scriptID = version >= 14 ? int64_t(1) << 40 : 77;
            description.scriptTypes.push_back({0, scriptID});
            OpenedSerializedFile opened(WriteSerializedFile(description));
            ASSERT_EQ(opened.result, 0);
            const TypeTree* read = opened.file->GetTypeTree(4);
            ASSERT_NE(read, nullptr);
            // Compares the layouts, not the pointers: the file builds its own tree from the stored
            // one.
            EXPECT_TRUE(IsStreamedBinaryCompatible(read->Root(), tree.Root()));
            EXPECT_EQ(opened.file->GetTypeTree(5), nullptr);
            if (version >= 13)
            {
                EXPECT_TRUE(SerializedFile::IsTypeIDScript(-3));
                EXPECT_EQ(opened.file->GetTypes().at(-3).scriptID.hashData.u32[2], 0xABCDu);
            }
            // Versions 9 and 11 differ here: the earlier ones take the script reference from the
            // object's bytes, which the next test covers.
            if (version >= 11)
            {
                int classID = 0, label = 0;
                LocalSerializedObjectIdentifier script;
                ASSERT_TRUE(opened.file->GetProduceData(4, classID, script, label));
                EXPECT_EQ(classID, 114);
                EXPECT_EQ(label, 50);
                EXPECT_EQ(script.localIdentifierInFile, scriptID);
            }
        }
}

// No script types are described, so the reader has to build the table itself: it finds m_Script
// through the type tree and reads the reference from each behaviour's bytes. With a string in
// front there is no fixed place to read from, and the whole file must be refused.
TEST(SerializedFile, LegacyScriptReferencesComeFromTheBehaviourBytes)
{
    for (int version : {9, 10})
        for (bool big : {false, true})
            for (bool variableFirst : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little")
                                                << (variableFirst ? " variable first" : ""));
                TypeTree tree = SerializedTestBehaviourTree(variableFirst);
                SerializedFileDescription description;
                description.version = version;
                description.bigEndian = big;
                description.types.push_back({});
                description.types[0].classID = 114;
                description.types[0].tree = &tree;
                // m_Enabled, 3 padding bytes, then m_Script (file 2, path 77).
                for (int64_t id : {1, 2})
                {
                    SerializedFileWriterObject object = SerializedTestObject(id, 114, 12);
                    // Replaces the generated contents: byte 0 is m_Enabled, the word at 4 is the
                    // file and the word at 8 the path.
                    std::vector<uint8_t> words(12, 0);
                    PutFileWord(words, 4, 2, big);
                    PutFileWord(words, 8, 77, big);
                    object.bytes = words;
                    description.objects.push_back(object);
                }
                // File numbers of externals count from 1, so two entries are needed for file 2 to
                // name an existing one, here "b".
                description.externals.push_back({"a", 0, {}});
                description.externals.push_back({"b", 0, {}});
                CapturedLog log;
                OpenedSerializedFile opened(WriteSerializedFile(description));
                if (variableFirst)
                {
                    EXPECT_EQ(opened.result, -1);
                    EXPECT_TRUE(log.Contains("Script extraction failure"));
                    continue;
                }
                ASSERT_EQ(opened.result, 0) << log.Text();
                // Both behaviours hold the same reference, so it is entered once and both objects
                // get index 0.
                ASSERT_EQ(opened.file->GetScriptTypes().size(), 1u);
                EXPECT_EQ(opened.file->GetScriptTypes()[0], (LocalSerializedObjectIdentifier{2, 77}));
                for (const auto& object : opened.file->GetObjects())
                    EXPECT_EQ(object.second.scriptTypeIndex, 0);
            }
}

// A class is replaced either by its number alone or, for 114, by its script: identifier 12000 in
// the default resources, recognised by the exact lower-case path or by the GUID. Other capitals in
// the path or identifier 12001 leave the object at 114, and the neighbouring class 242 stays as it
// is.
TEST(SerializedFile, DeprecatedClassesAreProducedAsTheirSuccessors)
{
    struct Case
    {
        int16_t stored;
        int64_t scriptID;
        SerializedFileWriterExternal external;
        int16_t produced;
    };
    const Case cases[] = {
        {241, 0, {}, 240},
        {243, 0, {}, 273},
        {245, 0, {}, 272},
        {1012, 0, {}, 1011},
        {242, 0, {}, 242},
        {114, 12000, {"library/orvane default resources", 0, {}}, 218},
        {114, 12000, {"somewhere", 0, OrvaneGUID(0, 0, 14, 0)}, 218},
        {114, 12000, {"Library/Orvane Default Resources", 0, {}}, 114},
        {114, 12001, {"library/orvane default resources", 0, {}}, 114},
    };
    for (const Case& c : cases)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.stored << " " << c.external.pathName << (big ? " big" : " little"));
            SerializedFileDescription description = SerializedTestFile(15, big);
            description.objects.resize(1);
            // The type ID stays 1, so the check below can show that patching changes the class and
            // leaves the type lookup alone.
            description.objects[0].classID = c.stored;
            if (c.scriptID)
            {
                description.objects[0].scriptTypeIndex = 0;
                // File 1 is the first external, which is the one added on the next line.
                description.scriptTypes.push_back({1, c.scriptID});
                description.externals.push_back(c.external);
            }
            OpenedSerializedFile opened(WriteSerializedFile(description));
            ASSERT_EQ(opened.result, 0);
            EXPECT_EQ(opened.file->GetClassID(-5), c.produced);
            EXPECT_EQ(opened.file->GetObjects()[0].second.typeID, 1);
            // An object turned into class 218 loses its script index; a 114 that is kept still
            // points at script type 0.
            EXPECT_EQ(opened.file->GetObjects()[0].second.scriptTypeIndex, c.produced == 218 ? -1
                                                                           : c.scriptID      ? 0
                                                                                             : -1);
        }
}

// Version 4 yields no type or GUID, so both read as 0, while the path must be right in each
// version. Taking absent fields from the bytes would swallow the start of the path.
TEST(SerializedFile, ExternalsKeepGuidTypeAndPath)
{
    for (int version : {4, 5, 6, 15})
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedFileDescription description = SerializedTestFile(version, big);
            description.externals.push_back({"archive:/x/y", 3, OrvaneGUID(9, 8, 7, 6)});
            // An entry with an empty path, so the table's end is reached correctly only if the
            // first entry was read to its exact length.
            description.externals.push_back({"", 0, {}});
            OpenedSerializedFile opened(WriteSerializedFile(description));
            ASSERT_EQ(opened.result, 0);
            const auto& externals = opened.file->GetExternals();
            ASSERT_EQ(externals.size(), 2u);
            EXPECT_EQ(externals[0].pathName, "archive:/x/y");
            EXPECT_EQ(externals[0].type, version >= 5 ? 3 : 0);
            EXPECT_EQ(externals[0].guid.data[0], version >= 5 ? 9u : 0u);
            EXPECT_EQ(externals[0].guid.data[3], version >= 5 ? 6u : 0u);
            // Returns the number of the added external counted from 1: two are stored, so the new
            // one is 3.
            EXPECT_EQ(opened.file->AddExternalRef({"z", 0, {}}), 3);
        }
}
