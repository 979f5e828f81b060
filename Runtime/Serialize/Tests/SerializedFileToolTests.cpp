// The stored-file tool library: engine objects written with their own transfer in both byte
// orders read back through the engine's reader, and the dump shows the reader's refusal and
// the fields decoded along the stored tree.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileDump.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Test object with a 32-bit integer, a string, a 16-bit array and a 64-bit integer, so a read with
// the wrong byte order, padding or field width shows up in at least one value. Transfer serves
// both writing and reading.
class SerializedToolThing : public Object
{
    ORVANE_DECLARE_OBJECT(SerializedToolThing, Object, 313, "SerializedToolThing")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SerializedToolThing() : Object(kMemBaseObject, kCreateObjectDefault) { CalculateCachedClassID(this); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order and the name strings here are the stored layout. The JSON check in the dump
        // test expects number, m_Name, values, big in exactly this sequence, so a reordered or
        // renamed field has to be changed there too.
        transfer.Transfer(number, "number");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(values, "values");
        transfer.Transfer(big, "big");
    }
    int32_t number = 0;
    std::string name;
    std::vector<int16_t> values;
    int64_t big = 0;
};

// Opens written bytes from memory and keeps what opening gave: the file, the result code and the
// log text. The tests hand these three to DumpSerializedFile.
struct SerializedToolOpened
{
    explicit SerializedToolOpened(const std::vector<uint8_t>& content)
    {
        // The callers pass a temporary vector, so the bytes are copied into a member that lives as
        // long as the file reading from them.
        bytes.assign(content.begin(), content.end());
        file = new SerializedFile();
        // The capture lasts only until the constructor returns, so log holds messages from opening
        // alone. Later reads need a capture of their own, as the round-trip test has.
        CapturedLog captured;
        result = file->InitializeRead(std::make_unique<MemoryCacheReader>(bytes), ResourceImageGroup(), 0);
        // A quiet open leaves log empty instead of holding one empty entry.
        if (!captured.Text().empty())
            log.push_back(captured.Text());
    }
    // The file was created with new but is given up through Release. Use opened.file only while
    // this object is in scope.
    ~SerializedToolOpened() { file->Release(); }
    dynamic_array<uint8_t> bytes;
    SerializedFile* file = nullptr;
    int result = -1;
    std::vector<std::string> log;
};
} // namespace

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SerializedToolThing)

TEST(SerializedFileTool, EngineObjectsRoundTripInBothByteOrdersAndOlderLayouts)
{
    // Four versions times two byte orders make eight files, and SCOPED_TRACE names the failing
    // pair.
    for (int version : {15, 14, 9, 8})
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedToolThing source;
            // None of these values equals a member's default, so a field that is skipped on
            // reading cannot pass by accident. The eight bytes of big all differ, which exposes
            // any partial swap.
            source.number = -7;
            source.name = "odd";
            source.values = {1, -2, 3};
            source.big = 0x0102030405060708ll;
            SerializedFileDescription description;
            description.version = version;
            description.bigEndian = big;
            // The same source goes in under two local IDs. Both objects share a class, so the
            // second call must reuse the type entry the first one added.
            AddSerializedFileObject(description, source, 3);
            AddSerializedFileObject(description, source, 9);
            ASSERT_EQ(description.types.size(), 1u); // one type per class
            SerializedToolOpened opened(WriteSerializedFile(description));
            ASSERT_EQ(opened.result, 0);
            for (int64_t id : {3, 9})
            {
                SerializedToolThing read;
                const TypeTree* tree = nullptr;
                // Starts as true so that the EXPECT_FALSE below proves ReadObject wrote the flag.
                bool safe = true;
                CapturedLog log;
                opened.file->ReadObject(id, 0, true, &tree, &safe, read);
                EXPECT_FALSE(safe); // the stored tree is the running layout
                EXPECT_EQ(read.number, -7);
                EXPECT_EQ(read.name, "odd");
                EXPECT_EQ(read.values, source.values);
                EXPECT_EQ(read.big, source.big);
                EXPECT_EQ(log.Text(), "");
            }
            // byteStart is relative to the file's read offset, so the sum is the absolute
            // position, and that sum has to be a multiple of 4.
            for (const auto& entry : opened.file->GetObjects())
                EXPECT_EQ((opened.file->GetReadOffset() + entry.second.byteStart) % 4, 0u);
        }
}

TEST(SerializedFileTool, DumpDecodesFieldsAndRepeatsTheReadersRefusal)
{
    SerializedToolThing source;
    source.number = 12;
    // The embedded quotes exercise escaping: the JSON form must show them with a backslash before
    // each.
    source.name = "a \"quoted\" name";
    source.values = {5};
    SerializedFileDescription description;
    // With big-endian storage, 12 prints as 12 only if the dump decodes in the file's byte order;
    // read the other way it would be 201326592.
    description.bigEndian = true;
    AddSerializedFileObject(description, source, 4);
    {
        // The inner scope releases this file before the same description is changed and written
        // again below.
        SerializedToolOpened opened(WriteSerializedFile(description));
        ASSERT_EQ(opened.result, 0);
        // The last argument picks the form: false gives the line-based text, true gives JSON.
        const std::string text = DumpSerializedFile(opened.file, opened.result, opened.log, false);
        EXPECT_NE(text.find("result 0\n"), std::string::npos) << text;
        EXPECT_NE(text.find("object 4 class 313"), std::string::npos) << text;
        EXPECT_NE(text.find("number: 12\n"), std::string::npos) << text;
        EXPECT_NE(text.find("big: 0\n"), std::string::npos) << text;
        const std::string json = DumpSerializedFile(opened.file, opened.result, opened.log, true);
        // The dump follows the stored tree, so the vector appears as an object with an Array
        // child, not as a bare list.
        EXPECT_NE(json.find("\"fields\": {\"number\": 12, \"m_Name\": \"a \\\"quoted\\\" name\", \"values\": "
                            "{\"Array\": [5]}, \"big\": 0}"),
                  std::string::npos)
            << json;
    }
    // Without type trees the engine's version must match; the dump gives the reader's own text.
    description.typeTrees = false;
    description.versionString = "0.1.2f3";
    SerializedToolOpened refused(WriteSerializedFile(description));
    EXPECT_EQ(refused.result, -1);
    // No file is passed for a refused open; the result code and the captured log are enough to
    // build this text.
    const std::string text = DumpSerializedFile(nullptr, refused.result, refused.log, false);
    EXPECT_NE(text.find("result -1\nlog Invalid serialized file version."), std::string::npos) << text;
    EXPECT_NE(text.find("Actual version: 0.1.2f3.\n"), std::string::npos) << text;
    // The location suffix starting with "(Filename:" must not appear in the dump.
    EXPECT_EQ(text.find("(Filename:"), std::string::npos) << text;
}

namespace serialized_tool_budget_test
{
// "Base" holding an array of elements that take no bytes: each element is one node.
std::shared_ptr<TypeTree> EmptyElementArrayTree()
{
    auto tree = std::make_shared<TypeTree>();
    tree->AssignTypeString(tree->Root(), "Thing");
    tree->AssignNameString(tree->Root(), "Base");
    // The three enclosing nodes get -1 because their length depends on the element count; only the
    // two leaves below have a fixed size.
    tree->GetNode(0).m_ByteSize = -1;
    const TypeTreeIterator vec = tree->AddChild(tree->Root());
    tree->AssignTypeString(vec, "vector");
    tree->AssignNameString(vec, "items");
    tree->GetNode(vec.GetIndex()).m_ByteSize = -1;
    const TypeTreeIterator array = tree->AddChild(vec);
    tree->AssignTypeString(array, "Array");
    tree->AssignNameString(array, "Array");
    tree->GetNode(array.GetIndex()).m_ByteSize = -1;
    tree->GetNode(array.GetIndex()).m_IsArray = 1;
    // The count has to be added before the element node, matching the object bytes, which begin
    // with a 4-byte count.
    const TypeTreeIterator size = tree->AddChild(array);
    tree->AssignTypeString(size, "int");
    tree->AssignNameString(size, "size");
    tree->GetNode(size.GetIndex()).m_ByteSize = 4;
    const TypeTreeIterator element = tree->AddChild(array);
    tree->AssignTypeString(element, "Empty");
    tree->AssignNameString(element, "data");
    tree->GetNode(element.GetIndex()).m_ByteSize = 0;
    return tree;
}
} // namespace serialized_tool_budget_test

// Five objects each worth 300,000 nodes: the dump's node budget holds for the file, not for
// each object, so the output stays bounded however many objects repeat the work.
TEST(SerializedFileTool, DumpNodeBudgetHoldsForTheWholeFile)
{
    SerializedFileDescription description;
    description.ownedTrees.push_back(serialized_tool_budget_test::EmptyElementArrayTree());
    SerializedFileWriterType type;
    type.classID = 313;
    // type.tree is a raw pointer, so ownedTrees must keep the tree alive until WriteSerializedFile
    // has run.
    type.tree = description.ownedTrees.back().get();
    description.types.push_back(type);
    const uint32_t count = 300000;
    for (int64_t id = 1; id <= 5; ++id)
    {
        SerializedFileWriterObject object;
        object.localID = id;
        object.classID = 313;
        object.typeID = 313;
        // Four bytes for the count, then 300,000 zero bytes, one per counted element although the
        // element node itself has size 0.
        object.bytes.assign(4 + count, 0);
        // The bytes are filled by hand instead of by a transfer, so the count lands in the byte
        // order of the host.
        std::memcpy(object.bytes.data(), &count, 4);
        description.objects.push_back(std::move(object));
    }
    SerializedToolOpened opened(WriteSerializedFile(description));
    ASSERT_EQ(opened.result, 0);
    const std::string text = DumpSerializedFile(opened.file, opened.result, opened.log, false);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    // Five full objects would give about 1,500,000 lines. A budget that restarted for each object
    // would let them all through and break this bound.
    EXPECT_LT(lines, size_t(1100000));
    // Three full objects account for roughly 900,000 lines, so the output has to stop within the
    // fourth. The lower bound catches a budget that ends too early.
    EXPECT_GT(lines, size_t(900000));
    EXPECT_NE(text.find("[the dump's node budget is spent]"), std::string::npos);
}

// An object of no bytes whose tree is a single empty value: nothing is copied from its (absent)
// bytes.
TEST(SerializedFileTool, DumpOfAnEmptyObject)
{
    SerializedFileDescription description;
    auto tree = std::make_shared<TypeTree>();
    tree->AssignTypeString(tree->Root(), "Empty");
    tree->AssignNameString(tree->Root(), "Base");
    tree->GetNode(0).m_ByteSize = 0;
    description.ownedTrees.push_back(tree);
    SerializedFileWriterType type;
    type.classID = 313;
    type.tree = tree.get();
    description.types.push_back(type);
    // bytes is left empty on purpose, so the dump meets an object with no data at all.
    SerializedFileWriterObject object;
    object.localID = 2;
    object.classID = 313;
    object.typeID = 313;
    description.objects.push_back(object);
    SerializedToolOpened opened(WriteSerializedFile(description));
    ASSERT_EQ(opened.result, 0);
    const std::string text = DumpSerializedFile(opened.file, opened.result, opened.log, false);
    EXPECT_NE(text.find("object 2 class 313"), std::string::npos) << text;
    // Zero bytes are exactly enough for a tree of size 0, so this must not be reported as data
    // that ends early.
    EXPECT_EQ(text.find("[the bytes end before the tree]"), std::string::npos) << text;
}

// The writer refuses what the chosen version cannot store instead of writing a file that reads
// back as something else: 64-bit local IDs before version 14, tree-aligned data in version 3.
TEST(SerializedFileTool, TheWriterRefusesWhatTheVersionCannotHold)
{
    SerializedToolThing source;
    source.name = "aligned after its characters";
    struct Case
    {
        const char* what;
        int version;
        int64_t localID;
        int64_t scriptID;
        // A part of the expected error text, or nullptr when the write must succeed.
        const char* refusal; // nullptr: written
    };
    // Both shifted values need more than 32 bits. The script case keeps the small object ID 3, so
    // only its script ID can cause the refusal, and -5 shows that a negative ID is accepted as
    // long as it fits in 32 bits.
    const Case cases[] = {
        {"64-bit object ID at 13", 13, int64_t(1) << 40, 0, "needs version 14"},
        {"64-bit script ID at 11", 11, 3, int64_t(1) << 33, "needs version 14"},
        {"negative 32-bit ID at 9", 9, -5, 0, nullptr},
        {"64-bit object ID at 14", 14, int64_t(1) << 40, int64_t(1) << 40, nullptr},
        {"aligned data at 3", 3, 3, 0, "cannot express"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerializedFileDescription description;
        description.version = c.version;
        // In this table only the version 3 case is below 7, so it alone is written with type
        // trees.
        description.typeTrees = c.version < 7;
        AddSerializedFileObject(description, source, c.localID);
        // A script ID of 0 means the case has no script type, so none is added.
        if (c.scriptID != 0)
            description.scriptTypes.push_back({0, c.scriptID});
        std::string error;
        const std::vector<uint8_t> bytes = WriteSerializedFile(description, nullptr, &error);
        if (c.refusal == nullptr)
        {
            EXPECT_FALSE(bytes.empty());
            EXPECT_EQ(error, "");
        }
        else
        {
            // A refusal must leave no partial output: the returned vector is empty and the reason
            // is in error.
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}
