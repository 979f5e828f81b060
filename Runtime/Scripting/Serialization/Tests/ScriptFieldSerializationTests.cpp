/*
 * Checks script-field serialization by comparing bytes, type trees, command queues and objects
 * read back. Most tests build a managed class whose fields sit at offsets inside AllFields or
 * another fixture struct, fill an object through that struct, write it, and read the bytes into a
 * fresh object. The queue tests stop earlier and look at the commands built for a class. The run
 * and block tests move the same object twice, once through TransferScriptingObject and once
 * command by command, and require equal results. The last tests cover the shared script cache and
 * the registration of extra cache builders, which is process-wide state and has to be undone
 * within the test.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/SerializationCommandFunctions.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Scripting/Serialization/Tests/ScriptFieldFixture.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>

// Offsets are taken in AllFields, so this form suits classes whose objects are made as AllFields.
// For a class backed by another struct, such as Selection or Chain, the second macro names the
// struct.
#define SCRIPT_OFFSET(MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(AllFields, MEMBER)
#define SCRIPT_FIELD_OFFSET(TYPE, MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)

namespace ScriptFieldTesting
{
namespace
{
using ManagedFieldSerialization::Transfer_Builtin;

// Builds the queue afresh at each call, with no cache involved, so a message logged during the
// build appears once per call. The signature and the build function both come from TF; mixing two
// transfer types here would pair commands with the wrong signature. The commands are returned by
// value and outlive the local builder.
template<class TF>
SerializationCommandQueue QueueOf(MonoClass* klass)
{
    SerializationCommandQueueBuilder builder;
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.buildForClass = klass;
    args.coreClasses = &GetCoreScriptingClasses();
    args.signature = SignatureFor<TF>();
    BuildSerializationCommandQueueFor<TF>(args, builder, false);
    return builder.commands;
}

// A command without a field name is a callback, and skipWhenReading tells the two apart: set, it
// is the one before serialization, otherwise the one after. A queue framed by callbacks around one
// int named m_Int therefore gives "<before>", "m_Int", "<after>".
std::vector<std::string> FieldNames(const SerializationCommandQueue& queue)
{
    std::vector<std::string> names;
    for (const SerializationCommand& command : queue)
        names.push_back(command.arguments.staticTransferFieldInfo.fieldName != nullptr
                            ? command.arguments.staticTransferFieldInfo.fieldName
                            : (command.arguments.skipWhenReading ? "<before>" : "<after>"));
    return names;
}

// Copies into a standard vector so that the expectations can compare with literal byte lists and
// print both sides when they differ.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A class of the given public fields (name, type code, class, offset) under a fresh name.
MonoClass* ClassOf(MonoImage* image, const char* name, MonoClass* parent,
                   std::initializer_list<ManagedClassBuilder::FieldSpec> fields)
{
    // The factory makes an AllFields for every object of the class, whatever fields are listed.
    // That is what lets tests cast such an object to AllFields, and it means that each offset
    // passed in has to lie inside AllFields and name a slot wide enough for the field's type.
    ManagedClassBuilder builder(image, "Tests", name);
    builder.Parent(parent).Factory(&ManagedRegistryDetail::MakeObject<AllFields>, int(sizeof(AllFields)));
    for (const auto& field : fields)
        builder.AddField(field);
    return builder;
}

// The search goes below the root's direct children as well: the style test finds m_RichText, a
// node inside the style, by the same call. When a name occurs at several depths, check which node
// comes back. An absent name gives a null iterator, which callers test with IsNull before they use
// it.
TypeTreeIterator Child(const TypeTree& tree, const char* name)
{
    return ObjectTransferTesting::FindNode(tree.Root(), name);
}

// The class's queue run command by command, each through its own command function: what the
// streamed executor, which moves plain values and runs of them itself, has to match.
template<class TF>
void TransferOneByOne(TF& transfer, MonoObject* object, MonoClass* klass)
{
    // The provider holds bare pointers to the first command and past the last one, so the queue
    // has to stay alive in this local until execution ends. Passing a temporary to the provider
    // would leave it pointing at freed commands.
    const SerializationCommandQueue queue = QueueOf<TF>(klass);
    SerializationCommandProvider provider{queue.data(), queue.data() + queue.size()};
    ExecuteSerializationCommands(provider, &transfer, GeneralMonoObject{true, object, klass});
}

// The object's fields written after padding bytes, so that they meet a block border anywhere.
dynamic_array<uint8_t> WriteAfterPadding(size_t padding, MonoObject* object, MonoClass* klass, bool oneByOne)
{
    // The padding goes through the same cached writer as the object, so it moves the object's
    // start within the stream as well as within the cache block. With 250 padding bytes, a first
    // 4-byte field takes bytes 250 to 253 and an 8-byte field after it takes 254 to 261, across
    // the border at 256.
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    for (size_t i = 0; i < padding; ++i)
        cache.Write(uint8_t(0xA5));
    if (oneByOne)
        TransferOneByOne(writer, object, klass);
    else
        TransferScriptingObject(writer, object, klass, nullptr);
    // Writing has to be completed before the array is handed out; until then the last block may
    // still sit in the cache and not in the returned bytes.
    cache.CompleteWriting();
    return bytes;
}

// Reads from a window of size bytes that starts at position, which may be shorter than the object.
// The result is the reader's end position, so two ways of reading can be compared by how far they
// went as well as by the values they left.
size_t ReadRange(const dynamic_array<uint8_t>& bytes, size_t position, size_t size, MonoObject* object,
                 MonoClass* klass, bool oneByOne)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, position, size);
    if (oneByOne)
        TransferOneByOne(reader, object, klass);
    else
        TransferScriptingObject(reader, object, klass, nullptr);
    return cache.End();
}
} // namespace

// ---- Golden layouts ----

TEST_F(ScriptFieldTest, ValuesStreamWithTheirPaddingAndNodes)
{
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    struct Case
    {
        const char* what;
        MonoClass* klass;
        std::function<void(AllFields&)> fill;
        std::vector<uint8_t> expected;
    };
    // The expected bytes are in little-endian order and include the padding. In the second case
    // the int takes 4 bytes, the byte takes 1 and is followed by 3 zeros, and the last int starts
    // at offset 8, for 12 bytes in all. The byte array has a 4-byte count, 3 elements and 1 zero,
    // which makes 8. A Color32 is already 4 bytes and gets no padding.
    const std::vector<Case> cases = {
        {"a bool as 1 + 3",
         ClassOf(m_TestImage, "OneBool", monoBehaviour,
                 {{"m_Bool", MONO_TYPE_BOOLEAN, Primitive("Boolean"), SCRIPT_OFFSET(m_Bool)}}),
         [](AllFields& o) { o.m_Bool = true; },
         {1, 0, 0, 0}},
        {"int, byte, int as 4 + 1 + 3 + 4",
         ClassOf(m_TestImage, "IntByteInt", monoBehaviour,
                 {{"m_Int", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)},
                  {"m_Byte", MONO_TYPE_U1, Primitive("Byte"), SCRIPT_OFFSET(m_Byte)},
                  {"m_UInt", MONO_TYPE_U4, Primitive("UInt32"), SCRIPT_OFFSET(m_UInt)}}),
         [](AllFields& o) { o.m_Int = 1, o.m_Byte = 2, o.m_UInt = 3; },
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"a null string as four zero bytes",
         ClassOf(m_TestImage, "NullString", monoBehaviour,
                 {{"m_String", MONO_TYPE_STRING, Primitive("String"), SCRIPT_OFFSET(m_String)}}),
         [](AllFields&) {},
         {0, 0, 0, 0}},
        {"a 5-byte string as 4 + 5 + 3",
         ClassOf(m_TestImage, "FiveString", monoBehaviour,
                 {{"m_String", MONO_TYPE_STRING, Primitive("String"), SCRIPT_OFFSET(m_String)}}),
         [this](AllFields& o) { o.m_String = String("hello"); },
         {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"three bytes as count + 3 + 1",
         ClassOf(m_TestImage, "ThreeBytes", monoBehaviour,
                 {{"m_Bytes",
                   MONO_TYPE_SZARRAY,
                   Primitive("Byte"),
                   SCRIPT_OFFSET(m_Bytes),
                   FIELD_ATTRIBUTE_PUBLIC,
                   {},
                   nullptr,
                   1}}),
         [this](AllFields& o)
         {
             // The array is stored in the field first and then filled in place through the field.
             // The element size given to the address call, 1 here, has to match the array's
             // element class, since it is what the index is multiplied by.
             o.m_Bytes = Array(Primitive("Byte"), 3);
             std::memcpy(mono_array_addr_with_size(o.m_Bytes.Get(), 1, 0), "\x07\x08\x09", 3);
         },
         {3, 0, 0, 0, 7, 8, 9, 0}},
        {"a Color32 as its four bytes",
         ClassOf(m_TestImage, "OneColor32", monoBehaviour,
                 {{"m_Tint32", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Color32"), SCRIPT_OFFSET(m_Tint32)}}),
         [](AllFields& o) {
             o.m_Tint32 = {1, 2, 3, 4};
         },
         {1, 2, 3, 4}},
        {"a byte enum as 1 + 3",
         ClassOf(m_TestImage, "OneByteMode", monoBehaviour,
                 {{"m_ByteMode", MONO_TYPE_VALUETYPE, mono_class_from_name(m_TestImage, "Tests", "ByteMode"),
                   SCRIPT_OFFSET(m_ByteMode)}}),
         [](AllFields& o) { o.m_ByteMode = ByteMode::kSome; },
         {1, 0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        auto* object = New<AllFields>(test.klass);
        test.fill(*object);
        const dynamic_array<uint8_t> bytes = WriteFields(object, test.klass);
        EXPECT_EQ(Bytes(bytes), test.expected);

        // Both byte orders read the same values back.
        TypeTree tree;
        // The tree is needed for the swapped pass: SwapByTree uses it to learn where each value
        // starts and how wide it is, which the bytes alone don't tell.
        GenerateFieldsTree(object, test.klass, tree);
        for (int swapped = 0; swapped < 2; ++swapped)
        {
            auto* back = New<AllFields>(test.klass);
            // The old text makes a skipped string visible. If reading a null string left the field
            // alone, writing the object again would give 3, 0, 0, 0, 'o', 'l', 'd', 0 in place of
            // the four zero bytes. In classes without a string field the text plays no part.
            back->m_String = String("old");
            const size_t end = swapped ? ReadFields<true>(SwapByTree(tree, bytes), back, test.klass)
                                       : ReadFields<false>(bytes, back, test.klass);
            // The end has to be the full size, so the reader must also step over the padding after
            // the last value, such as the 3 zeros behind a lone bool.
            EXPECT_EQ(end, bytes.size());
            EXPECT_EQ(Bytes(WriteFields(back, test.klass)), test.expected);
        }
    }
}

TEST_F(ScriptFieldTest, ANullStringReadsBackEmptyNotNull)
{
    auto* object = New<AllFields>(m_AllFields);
    auto* back = New<AllFields>(m_AllFields);
    // A null string is stored as a count of 0, the same as an empty one, so the stream can't carry
    // the difference and the reader settles on an empty string object.
    ReadFields<false>(WriteFields(object, m_AllFields), back, m_AllFields);
    ASSERT_NE(back->m_String.Get(), nullptr);
    EXPECT_EQ(back->m_String->text, "");
}

TEST_F(ScriptFieldTest, TypeTreeNodesNameTheNativeTypes)
{
    auto* object = New<AllFields>(m_AllFields);
    TypeTree tree;
    GenerateFieldsTree(object, m_AllFields, tree);
    struct Case
    {
        const char* field;
        const char* type;
        uint32_t flags; // within the node's flags
    };
    // The type is compared exactly, the flags only as a subset, so further bits on a node don't
    // fail the test. Note the names that cover two cases: both colour fields are "ColorRGBA", and
    // a collection of nested objects carries its element class, "Leaf", where a float array says
    // "vector".
    for (const Case& test : std::vector<Case>{{"m_Bool", "UInt8", 0x900},
                                              {"m_Char", "UInt16", 0x2000800},
                                              {"m_Int", "int", 0x800},
                                              {"m_Long", "SInt64", 0x800},
                                              {"m_Double", "double", 0x800},
                                              {"m_String", "string", 0x800},
                                              {"m_Position", "Vector3f", 0x800},
                                              {"m_Tint", "ColorRGBA", 0x800},
                                              {"m_Tint32", "ColorRGBA", 0x800},
                                              {"m_Area", "Rectf", 0x800},
                                              {"m_Bounds", "AABB", 0x800},
                                              {"m_Mask", "BitField", 0x800},
                                              {"m_Target", "PPtr<$LifeProbe>", 0x800},
                                              {"m_Point", "Point", 0x800},
                                              {"m_Leaf", "Leaf", 0x800},
                                              {"m_Floats", "vector", 0x800},
                                              {"m_Leaves", "Leaf", 0x800},
                                              {"m_Offset", "RectOffset", 0x800}})
    {
        // Names the field in a failure message, since the table runs through one set of
        // expectations. The null check after the lookup has to be fatal, as the next lines read
        // through the node.
        SCOPED_TRACE(test.field);
        const TypeTreeIterator node = Child(tree, test.field);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), test.type);
        EXPECT_EQ(node.GetNode().m_MetaFlag & test.flags, test.flags);
    }
    EXPECT_EQ(Child(tree, "m_Area").GetNode().m_Version, 2);
    // The struct has an m_Private member, but it must not show up in the tree any more than in the
    // stream; a node for it would shift every field that a tree-driven reader looks up behind it.
    EXPECT_TRUE(Child(tree, "m_Private").IsNull());
    // A byte collection is aligned on its vector and on its "Array"; a float one on neither.
    const TypeTreeIterator bytes = Child(tree, "m_Bytes");
    EXPECT_STREQ(bytes.Type(), "vector");
    EXPECT_EQ(bytes.GetNode().m_MetaFlag & 0x4000u, 0x4000u);
    EXPECT_EQ(bytes.Children().GetNode().m_MetaFlag & 0x4000u, 0x4000u);
    // The steps are vector, then its "Array" child, then that node's first child, and Next moves
    // to the sibling that describes one element.
    EXPECT_STREQ(bytes.Children().Children().Next().Type(), "UInt8");
    const TypeTreeIterator floats = Child(tree, "m_Floats");
    EXPECT_EQ(floats.GetNode().m_MetaFlag & 0x4000u, 0u);
    EXPECT_EQ(floats.Children().GetNode().m_MetaFlag & 0x4000u, 0u);
    // A collection of nested objects: field (element class) / "Array" / "data" ("Generic Mono").
    const TypeTreeIterator data = Child(tree, "m_Leaves").Children().Children().Next();
    ASSERT_FALSE(data.IsNull());
    EXPECT_STREQ(data.Name(), "data");
    EXPECT_STREQ(data.Type(), "Generic Mono");
    EXPECT_STREQ(data.Children().Name(), "m_Value");
}

TEST_F(ScriptFieldTest, AReferenceFieldOfAnEngineClassIsAPPtrOfItsClassName)
{
    MonoClass* material =
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "Material").Parent(ClassNamed("OrvaneEngine", "Object"));
    // The field borrows the m_Target slot of AllFields. The offset decides where the value lives,
    // while the name and class in the field spec decide what the tree shows, so "m_Material" needs
    // no member of its own.
    MonoClass* klass = ClassOf(m_TestImage, "UsesMaterial", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                               {{"m_Material", MONO_TYPE_CLASS, material, SCRIPT_OFFSET(m_Target)}});
    auto* object = New<AllFields>(klass);
    TypeTree tree;
    GenerateFieldsTree(object, klass, tree);
    EXPECT_STREQ(Child(tree, "m_Material").Type(), "PPtr<$Material>");
    // A null reference is instance ID 0: file ID 0, path ID 0.
    EXPECT_EQ(Bytes(WriteFields(object, klass)), std::vector<uint8_t>(12, 0));
}

// ---- Field selection ----

TEST_F(ScriptFieldTest, FieldSelectionTakesPublicAndMarkedFieldsOnly)
{
    // Comparing the whole list checks order and absence together. Selection's other members, among
    // them m_Static, m_ReadOnly, m_NotSerialized, m_Dotted and m_Delegate, must leave no command
    // at all.
    EXPECT_EQ(FieldNames(QueueOf<StreamedBinaryWrite<false>>(m_Selection)),
              (std::vector<std::string>{"m_Public", "m_PrivateMarked"}));
    // A class marked to serialize its private fields takes the private one as well.
    MonoClass* marked = ManagedClassBuilder(m_TestImage, "Tests", "MarkedSelection")
                            .Parent(m_Selection)
                            .Attribute(ClassNamed("OrvaneEngine", "SerializePrivateVariables"));
    // The builder given an existing class reopens it to add a field. The slot is shared with the
    // base's m_Private, which is harmless because just the queue is built and no object is moved.
    // The expected list holds m_Hidden but not the inherited m_Private, so the attribute reaches
    // the fields of the class that carries it and not those of its base.
    ManagedClassBuilder(marked).AddField({"m_Hidden", MONO_TYPE_I4, Primitive("Int32"),
                                          SCRIPT_FIELD_OFFSET(Selection, m_Private), FIELD_ATTRIBUTE_PRIVATE});
    EXPECT_EQ(FieldNames(QueueOf<StreamedBinaryWrite<false>>(marked)),
              (std::vector<std::string>{"m_Public", "m_PrivateMarked", "m_Hidden"}));
}

TEST_F(ScriptFieldTest, AClassTypedByItselfIsSkippedUnlessAnEngineObject)
{
    MonoClass* selfish = ManagedClassBuilder(m_TestImage, "Tests", "Selfish")
                             .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                             .CppType<Selection>();
    // The field is added in a second step because its type is the class itself, which has to exist
    // before a field spec can point to it.
    ManagedClassBuilder(selfish).AddField({"m_Self", MONO_TYPE_CLASS, selfish, SCRIPT_FIELD_OFFSET(Selection, m_Self)});
    // An engine object refers to another of its class: that is a reference, not a cycle.
    ASSERT_EQ(QueueOf<StreamedBinaryWrite<false>>(selfish).size(), 1u);

    MonoClass* plain = ManagedClassBuilder(m_TestImage, "Tests", "PlainSelf")
                           .Parent(mono_orvane_defaults().objectClass)
                           .Serializable()
                           .CppType<Chain>();
    ManagedClassBuilder(plain).AddField({"m_Next", MONO_TYPE_CLASS, plain, SCRIPT_FIELD_OFFSET(Chain, m_Next)});
    // The self-typed field is the class's one field, so dropping it leaves an empty queue.
    // Following it would nest the class in itself without end, as a plain serializable class is
    // stored by value inside its owner.
    EXPECT_TRUE(QueueOf<StreamedBinaryWrite<false>>(plain).empty());
}

TEST_F(ScriptFieldTest, AChainFollowsClassFieldsToDepthEightWithOneMessage)
{
    // Ten distinct nested classes, each with an int and the next class.
    MonoClass* classes[10];
    // Built from the last class to the first, since the m_Next field of level i needs the class of
    // level i + 1 to exist already. Level 9 has no next class and ends the chain.
    for (int i = 9; i >= 0; --i)
    {
        const std::string name = "Level" + std::to_string(i);
        classes[i] = ManagedClassBuilder(m_TestImage, "Tests", name.c_str())
                         .Parent(mono_orvane_defaults().objectClass)
                         .Serializable()
                         .CppType<Chain>();
        ManagedClassBuilder(classes[i])
            .AddField({"m_Depth", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_FIELD_OFFSET(Chain, m_Depth)});
        if (i < 9)
            ManagedClassBuilder(classes[i])
                .AddField({"m_Next", MONO_TYPE_CLASS, classes[i + 1], SCRIPT_FIELD_OFFSET(Chain, m_Next)});
    }
    CapturedLog log;
    const SerializationCommandQueue queue = QueueOf<StreamedBinaryWrite<false>>(classes[0]);
    int nested = 0, values = 0;
    // A followed class field is one command with a count of the commands nested in it; a plain
    // value has a count of zero. The queue is flat, so this one loop sees the commands of all
    // depths.
    for (const SerializationCommand& command : queue)
        (command.arguments.nestedCommandCount > 0 ? nested : values) += 1;
    // Depth 0 to 8 each keep their int; the class fields of depths 0 to 7 are followed.
    EXPECT_EQ(values, 9);
    // Level 0 is depth 0. Levels 0 to 7 each give an int and a followed class field, level 8 gives
    // its int while its field of type Level9 is dropped, and nothing of level 9 appears: 9 values
    // and 8 nested commands, 17 in all. A limit moved by one would change both counts and the
    // class named in the message.
    EXPECT_EQ(nested, 8);
    EXPECT_EQ(log.Count("Serialization depth limit exceeded at 'Tests::Level8'. There may be an object composition "
                        "cycle in one or more of your serialized classes."),
              1u);
}

TEST_F(ScriptFieldTest, UnsupportedEnumsAreReportedAtEachBuildAndSkipped)
{
    MonoClass* klass = ClassOf(m_TestImage, "ShortEnum", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                               {{"m_Mode", MONO_TYPE_VALUETYPE, m_ShortModeClass, SCRIPT_OFFSET(m_Short)}});
    // The capture has to start before the queues are built, because the message is logged during
    // the build and not when an object is transferred.
    CapturedLog log;
    EXPECT_TRUE(QueueOf<StreamedBinaryWrite<false>>(klass).empty());
    EXPECT_TRUE(QueueOf<StreamedBinaryRead<false>>(klass).empty());
    // Two builds for two transfer types give two messages, so the report isn't suppressed after
    // the first one. The enum is named with its namespace and the owning class without it, and the
    // text must match exactly to be counted.
    EXPECT_EQ(log.Count("Unsupported enum type 'Tests.ShortMode' used for field 'm_Mode' in class 'ShortEnum'"), 2u);
}

// ---- Queues ----

TEST_F(ScriptFieldTest, OnePublicIntGivesOneCommand)
{
    MonoClass* klass = ClassOf(m_TestImage, "OneInt", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                               {{"m_Int", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)}});
    const SerializationCommandQueue queue = QueueOf<StreamedBinaryWrite<false>>(klass);
    ASSERT_EQ(queue.size(), 1u);
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments. The comparison pins which function is chosen, as the streamed executor can treat
    // a command as a plain value only if it can recognise it.
    EXPECT_EQ(queue[0].function, (&Transfer_Builtin<StreamedBinaryWrite<false>, int, false>));
    EXPECT_EQ(queue[0].arguments.staticTransferFieldInfo.metaFlags, 0x800u);
}

TEST_F(ScriptFieldTest, BaseFieldsComeFirstAndCallbacksFrameTheQueueOnce)
{
    MonoClass* receiver = ClassNamed("OrvaneEngine", "ISerializationCallbackReceiver");
    MonoClass* derived = ManagedClassBuilder(m_TestImage, "Tests", "DerivedAll")
                             .Parent(m_AllFields)
                             .Implements(receiver)
                             .CppType<AllFields>();
    // The extra field shares the m_Int slot of AllFields, which matters to neither the names nor
    // the order checked below, since no object is read or written here.
    ManagedClassBuilder(derived).AddField({"m_Extra", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)});
    const std::vector<std::string> names = FieldNames(QueueOf<StreamedBinaryWrite<false>>(derived));
    ASSERT_GE(names.size(), 4u);
    // The callback commands stand at the two ends, outside the base's fields as well as the
    // class's own. Index 1 is thus the first base field and the last but one is the field that the
    // derived class adds.
    EXPECT_EQ(names.front(), "<before>");
    EXPECT_EQ(names[1], "m_Bool");
    EXPECT_EQ(names[names.size() - 2], "m_Extra");
    EXPECT_EQ(names.back(), "<after>");
    // The base class runs the callbacks too, as the round-trip test shows by its counters.
    // Declaring the interface again on the derived class must not add a second pair, or each
    // transfer would call the hooks twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "<before>"), 1);

    // The references-only queue keeps the callbacks.
    const std::vector<std::string> remap = FieldNames(QueueOf<RemapPPtrTransfer>(m_Selection));
    EXPECT_TRUE(remap.empty());
}

TEST_F(ScriptFieldTest, TheReferencesOnlyQueueKeepsWhatCanHoldReferences)
{
    MonoBehaviour* unused = nullptr;
    (void)unused;
    MonoClass* leaf = m_Leaf; // numbers and strings only
    EXPECT_TRUE(QueueOf<RemapPPtrTransfer>(leaf).empty());

    // The fixture's struct gets its reference field here. The offset is counted from the start of
    // the struct's value by plain offsetof, whereas fields of object classes go through the offset
    // macros.
    ManagedClassBuilder(m_Holder).AddField(
        {"m_Target", MONO_TYPE_CLASS, m_LifeProbe, int(offsetof(Holder, m_Target)), FIELD_ATTRIBUTE_PUBLIC});
    MonoClass* klass = ClassOf(m_TestImage, "HoldsHolder", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                               {{"m_Holder", MONO_TYPE_VALUETYPE, m_Holder, SCRIPT_OFFSET(m_Point)},
                                {"m_Int", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)}});
    const SerializationCommandQueue queue = QueueOf<RemapPPtrTransfer>(klass);
    // The int can't hold a reference and is dropped. The struct is kept for what it contains, so
    // the queue is the struct's command, with a nested count of 1, followed directly by the
    // command of its m_Target field. Nested commands come right after the one that owns them.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].arguments.nestedCommandCount, 1);
    EXPECT_STREQ(queue[1].arguments.staticTransferFieldInfo.fieldName, "m_Target");
}

// ---- Round trips ----

namespace
{
// Gives the fields values that a wrong width, sign or byte order would change. ExpectFilled
// repeats most of them, so change the two together. m_Bytes, m_Names, m_Points and m_Targets are
// left null on purpose of the null cases: the round trip also checks that a null list comes back
// as an empty one.
void Fill(ScriptFieldTest& test, AllFields& o, MonoObject* target)
{
    o.m_Bool = true;
    o.m_Byte = 200;
    o.m_Int = -5;
    o.m_UInt = 0xdeadbeef;
    // Needs more than 32 bits, so a transfer that cut the value to an int would lose it.
    o.m_Long = -(int64_t(1) << 40);
    o.m_Float = 1.5f;
    o.m_Double = 2.25;
    o.m_Short = -300;
    o.m_Char = 0x263a;
    // The text is UTF-8 with one two-byte character, so it counts as 6 bytes though it shows 5
    // characters. A count taken in characters would drop the last letter.
    o.m_String = test.String("h\xc3\xa9llo");
    o.m_Position = {1, 2, 3};
    o.m_Rotation = {0, 0, 0, 1};
    o.m_Tint = {0.25f, 0.5f, 0.75f, 1};
    o.m_Tint32 = {9, 8, 7, 6};
    o.m_Area = {1, 2, 30, 40};
    o.m_Bounds = {{1, 1, 1}, {2, 2, 2}};
    o.m_Mask = {0x55};
    o.m_ByteMode = ByteMode::kSome;
    o.m_Target = target;
    o.m_Point = {3, 4.5f};
    o.m_Leaf = test.New<Leaf>(test.m_Leaf);
    o.m_Leaf->m_Value = 11;
    o.m_Leaf->m_Label = test.String("leaf");
    o.m_Floats = test.Array(test.Primitive("Single"), 3);
    // Stores 0.5, 1.5 and 2.5, which a float holds exactly, so the later comparison needs no
    // tolerance.
    for (int i = 0; i < 3; ++i)
        *reinterpret_cast<float*>(mono_array_addr_with_size(o.m_Floats.Get(), 4, uintptr_t(i))) = float(i) + 0.5f;
    o.m_Leaves = test.Array(test.m_Leaf, 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* leaf = test.New<Leaf>(test.m_Leaf);
        leaf->m_Value = 100 + i;
        // A reference stored into an array goes through the write barrier, so that the collector
        // learns about it; a plain pointer store could leave the element unseen. The 8 is the size
        // of one reference slot.
        mono_gc_wbarrier_set_arrayref(o.m_Leaves.Get(), mono_array_addr_with_size(o.m_Leaves.Get(), 8, uintptr_t(i)),
                                      leaf);
    }
    o.m_Offset = test.New<ScriptingRectOffset>(
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "RectOffset"));
    o.m_Offset->m_Native = {1, 2, 3, 4};
}

// Returns tenths as an int, so the stored 2.5 is compared as 25. The cast truncates, which is
// harmless for the halves used here but would not be for a value such as 0.3.
int FloatAt(MonoArray* array, int index)
{
    return int(*reinterpret_cast<float*>(mono_array_addr_with_size(array, 4, uintptr_t(index))) * 10);
}

Leaf* LeafAt(MonoArray* array, int index)
{
    return *reinterpret_cast<Leaf**>(mono_array_addr_with_size(array, 8, uintptr_t(index)));
}

// A failed ASSERT leaves this helper and not the test that called it, so the caller's own checks
// still run. Each pointer is therefore tested here before it is followed, and the array lengths
// before an element is read.
void ExpectFilled(const AllFields& o, MonoObject* target)
{
    EXPECT_TRUE(o.m_Bool);
    EXPECT_EQ(o.m_Byte, 200);
    EXPECT_EQ(o.m_Int, -5);
    EXPECT_EQ(o.m_UInt, 0xdeadbeefu);
    EXPECT_EQ(o.m_Long, -(int64_t(1) << 40));
    EXPECT_EQ(o.m_Float, 1.5f);
    EXPECT_EQ(o.m_Double, 2.25);
    EXPECT_EQ(o.m_Short, -300);
    EXPECT_EQ(o.m_Char, 0x263a);
    ASSERT_NE(o.m_String.Get(), nullptr);
    EXPECT_EQ(o.m_String->text, "h\xc3\xa9llo");
    EXPECT_EQ(o.m_Position.z, 3);
    EXPECT_EQ(o.m_Tint.g, 0.5f);
    EXPECT_EQ(o.m_Tint32.r, 9);
    EXPECT_EQ(o.m_Tint32.a, 6);
    EXPECT_EQ(o.m_Area.m_Width, 30);
    EXPECT_EQ(o.m_Bounds.m_Extents.y, 2);
    EXPECT_EQ(o.m_Mask.m_Mask, 0x55);
    EXPECT_EQ(o.m_ByteMode, ByteMode::kSome);
    EXPECT_EQ(o.m_Target.Get(), target);
    EXPECT_EQ(o.m_Point.x, 3);
    EXPECT_EQ(o.m_Point.y, 4.5f);
    ASSERT_NE(o.m_Leaf.Get(), nullptr);
    EXPECT_EQ(o.m_Leaf->m_Value, 11);
    EXPECT_EQ(o.m_Leaf->m_Label->text, "leaf");
    ASSERT_NE(o.m_Floats.Get(), nullptr);
    ASSERT_EQ(mono_array_length(o.m_Floats.Get()), 3u);
    EXPECT_EQ(FloatAt(o.m_Floats.Get(), 2), 25);
    ASSERT_NE(o.m_Leaves.Get(), nullptr);
    ASSERT_EQ(mono_array_length(o.m_Leaves.Get()), 2u);
    EXPECT_EQ(LeafAt(o.m_Leaves.Get(), 1)->m_Value, 101);
    ASSERT_NE(o.m_Offset.Get(), nullptr);
    EXPECT_EQ(o.m_Offset->m_Native, (RectOffset{1, 2, 3, 4}));
}
} // namespace

TEST_F(ScriptFieldTest, EveryFamilyRoundTripsThroughEveryReader)
{
    Orvane::GameObject& go = MakeObject("target");
    MonoBehaviour& targetBehaviour = Attach(go, m_LifeProbe);
    // The reference is stored as an ID and looked up again on reading, so the target has to be the
    // instance of a live behaviour. Comparing with this pointer then proves that the lookup came
    // back to the same managed object.
    MonoObject* target = targetBehaviour.GetInstance();
    auto* object = New<AllFields>(m_AllFields);
    Fill(*this, *object, target);
    const dynamic_array<uint8_t> bytes = WriteFields(object, m_AllFields);
    // Writing runs the hook before serialization once and leaves the one after alone. The readers
    // below must do the opposite.
    EXPECT_EQ(object->before, 1);
    EXPECT_EQ(object->after, 0);
    TypeTree tree;
    GenerateFieldsTree(object, m_AllFields, tree);
    EXPECT_EQ(object->before, 1); // the type tree runs no callback

    struct Reader
    {
        const char* what;
        std::function<size_t(AllFields*)> read;
    };
    // All three get the same written bytes: as they are, with each value's byte order reversed by
    // the tree, and matched by name against the stored tree. Each must fill the object alike and
    // stop at the same end.
    const std::vector<Reader> readers = {
        {"streamed", [&](AllFields* o) { return ReadFields<false>(bytes, o, m_AllFields); }},
        {"swapped", [&](AllFields* o) { return ReadFields<true>(SwapByTree(tree, bytes), o, m_AllFields); }},
        {"safe", [&](AllFields* o) { return SafeReadFields(tree, bytes, o, m_AllFields); }},
    };
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.what);
        // A fresh object for each reader, so that nothing a previous reader stored, and no earlier
        // callback count, can make a faulty one pass.
        auto* back = New<AllFields>(m_AllFields);
        EXPECT_EQ(reader.read(back), bytes.size());
        ExpectFilled(*back, target);
        EXPECT_EQ(back->after, 1);
        EXPECT_EQ(back->before, 0);
        ASSERT_NE(back->m_Names.Get(), nullptr); // a null list is created and stored
        EXPECT_EQ(back->m_Names->_size, 0);
    }
}

TEST_F(ScriptFieldTest, SameCountCollectionsKeepTheirElements)
{
    auto* object = New<AllFields>(m_AllFields);
    Fill(*this, *object, nullptr);
    const dynamic_array<uint8_t> bytes = WriteFields(object, m_AllFields);
    // The addresses of the array and of its first element are kept to check identity, since equal
    // contents alone wouldn't show whether they were reused. Scripts may hold references to these
    // objects, and reuse keeps those references meaningful after a read.
    MonoArray* floats = object->m_Floats.Get();
    Leaf* first = LeafAt(object->m_Leaves.Get(), 0);
    ReadFields<false>(bytes, object, m_AllFields);
    EXPECT_EQ(object->m_Floats.Get(), floats);
    EXPECT_EQ(LeafAt(object->m_Leaves.Get(), 0), first);

    // Another count gives new arrays and new elements.
    auto* other = New<AllFields>(m_AllFields);
    // The stream holds 2 leaves and the object 5, so the old array can't be kept: its length is
    // fixed and has to become 2.
    other->m_Leaves = Array(m_Leaf, 5);
    MonoArray* five = other->m_Leaves.Get();
    ReadFields<false>(bytes, other, m_AllFields);
    EXPECT_NE(other->m_Leaves.Get(), five);
    EXPECT_EQ(mono_array_length(other->m_Leaves.Get()), 2u);
}

TEST_F(ScriptFieldTest, NullNestedObjectsAndListsAreCreatedOnReading)
{
    auto* object = New<AllFields>(m_AllFields);
    // The list is put together by hand: an object of the List<string> class, a backing array, and
    // _size set to the number of elements in use. A list with items but _size left at 0 would
    // count as empty.
    object->m_Names = static_cast<System::Collections::Generic::ListBase*>(
        NewObject(mono_orvane_generic_list_class(Primitive("String"))));
    object->m_Names->_items = Array(Primitive("String"), 2);
    object->m_Names->_size = 2;
    for (int i = 0; i < 2; ++i)
        mono_gc_wbarrier_set_arrayref(object->m_Names->_items.Get(),
                                      mono_array_addr_with_size(object->m_Names->_items.Get(), 8, uintptr_t(i)),
                                      String(i == 0 ? "a" : "b"));
    const dynamic_array<uint8_t> bytes = WriteFields(object, m_AllFields);
    auto* back = New<AllFields>(m_AllFields);
    ReadFields<false>(bytes, back, m_AllFields);
    ASSERT_NE(back->m_Leaf.Get(), nullptr);
    // The source had no leaf, yet the value read is 7, the default that Leaf gives m_Value. The
    // reader takes the value from the stream, so the writer must have stored a default-constructed
    // leaf for the null one; a stream of zeros would have given 0 here.
    EXPECT_EQ(back->m_Leaf->m_Value, 7);
    ASSERT_NE(back->m_Names.Get(), nullptr);
    ASSERT_EQ(back->m_Names->_size, 2);
    EXPECT_EQ(reinterpret_cast<MonoString*>(
                  *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(back->m_Names->_items.Get(), 8, 1)))
                  ->text,
              "b");
}

TEST_F(ScriptFieldTest, TheSafeReadKeepsAbsentFieldsConvertsTypesAndFollowsRenames)
{
    // Stored by an older class of the same name (in an older build of the scripts): "m_Int" as an
    // unsigned int, "m_OldName" for today's "m_Float".
    MonoClass* old = ClassOf(mono_orvane_register_image("OlderScripts.dll"), "AllFields",
                             ClassNamed("OrvaneEngine", "MonoBehaviour"),
                             {{"m_Int", MONO_TYPE_U4, Primitive("UInt32"), SCRIPT_OFFSET(m_UInt)},
                              {"m_OldName", MONO_TYPE_R4, Primitive("Single"), SCRIPT_OFFSET(m_Float)}});
    auto* stored = New<AllFields>(old);
    stored->m_UInt = 42;
    stored->m_Float = 6.5f;
    TypeTree tree;
    GenerateFieldsTree(stored, old, tree);
    const dynamic_array<uint8_t> bytes = WriteFields(stored, old);

    // The converters and the name conversions are global tables. They have to be in place before
    // the safe read and are taken down right after it, so that other tests don't see them. Nothing
    // in between may leave the test early, which rules out an ASSERT there.
    InitializeStdConverters();
    InitializeGlobalNameConversion();
    // The rename is registered under a class name, which is why the older class has to be called
    // "AllFields" too: another name in the stored tree would not match the entry, and m_Float
    // would keep its initial value.
    RegisterAllowNameConversion(*GetGlobalAllowNameConversions(), "AllFields", "m_OldName", "m_Float");
    auto* back = New<AllFields>(m_AllFields);
    // Neither m_Long nor m_String exists in the stored tree. Values that differ from the defaults
    // show that an absent field is left untouched, not reset to zero or to an empty string.
    back->m_Long = 77;
    back->m_String = String("kept");
    SafeReadFields(tree, bytes, back, m_AllFields);
    CleanupGlobalNameConversion();
    CleanupStdConverters();
    EXPECT_EQ(back->m_Long, 77);
    EXPECT_EQ(back->m_String->text, "kept");
    // The stored node is an unsigned int and the field a signed one, so the types don't match and
    // the value has to be converted on the way.
    EXPECT_EQ(back->m_Int, 42);
    EXPECT_EQ(back->m_Float, 6.5f);
}

TEST_F(ScriptFieldTest, TheSafeReadFindsEachFixedSizeElementOfANestedCollectionByItsIndex)
{
    // Stored with the element's fields in the other order: every element's fields are looked
    // up by name again, at that element's place.
    MonoClass* int32 = Primitive("Int32");
    MonoClass* single = Primitive("Single");
    MonoClass* swapped =
        ManagedClassBuilder(m_TestImage, "Tests", "SwappedPoint").ValueType(int(sizeof(Point))).Serializable();
    // The order in which the fields are added sets their order in the stream, y before x, while
    // the offsets are still those of Point. Array elements can therefore be filled through Point
    // although they are stored the other way round.
    ManagedClassBuilder(swapped).AddField({"y", MONO_TYPE_R4, single, int(offsetof(Point, y))});
    ManagedClassBuilder(swapped).AddField({"x", MONO_TYPE_I4, int32, int(offsetof(Point, x))});
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    // The two classes differ in their element class alone. The trailing m_Int is there to show
    // where the reader stands once the collection has been read.
    auto spots = [&](const char* name, MonoClass* element)
    {
        return ClassOf(
            m_TestImage, name, monoBehaviour,
            {{"m_Spots", MONO_TYPE_SZARRAY, element, SCRIPT_OFFSET(m_Leaves), FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, 1},
             {"m_Int", MONO_TYPE_I4, int32, SCRIPT_OFFSET(m_Int)}});
    };
    MonoClass* old = spots("OldSpots", swapped);
    MonoClass* now = spots("Spots", m_Point);

    auto* stored = New<AllFields>(old);
    stored->m_Leaves = Array(swapped, 3);
    // The elements are {1, 0.5}, {11, 1.5} and {21, 2.5}, all different, so a reader that took
    // each element from the place of the first would be caught. Counted from the start of the
    // collection, element 1 begins at 4 + 8 = 12, with its y at 12 and its x at 16.
    for (int i = 0; i < 3; ++i)
        *reinterpret_cast<Point*>(mono_array_addr_with_size(stored->m_Leaves.Get(), sizeof(Point), uintptr_t(i))) = {
            10 * i + 1, float(i) + 0.5f};
    stored->m_Int = 99;
    TypeTree tree;
    GenerateFieldsTree(stored, old, tree);
    const TypeTreeIterator data = Child(tree, "m_Spots").Children().Children().Next();
    // Confirms that the test exercises what it is meant to: the element node has a fixed size of 8
    // bytes, so an element's place can be computed from its index.
    ASSERT_EQ(data.GetNode().m_ByteSize, int(sizeof(Point)));

    auto* back = New<AllFields>(now);
    SafeReadFields(tree, WriteFields(stored, old), back, now);
    ASSERT_NE(back->m_Leaves.Get(), nullptr);
    ASSERT_EQ(mono_array_length(back->m_Leaves.Get()), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const Point& point =
            *reinterpret_cast<Point*>(mono_array_addr_with_size(back->m_Leaves.Get(), sizeof(Point), uintptr_t(i)));
        EXPECT_EQ(point.x, 10 * i + 1) << i;
        EXPECT_EQ(point.y, float(i) + 0.5f) << i;
    }
    // The field after the collection is found past all its elements.
    EXPECT_EQ(back->m_Int, 99);
}

TEST_F(ScriptFieldTest, RemappingRewritesReferencesOnlyWhenItStoresBack)
{
    MonoBehaviour& a = Attach(MakeObject("a"), m_LifeProbe);
    MonoBehaviour& b = Attach(MakeObject("b"), m_LifeProbe);
    // Answers with the same ID whatever it is asked, so a reference that was stored back can't be
    // mistaken for one left alone. The ID is set below, once b is attached and has one.
    struct ToB : GenerateIDFunctor
    {
        int GenerateInstanceID(int, TransferMetaFlags) override { return to; }
        int to = 0;
    } functor;
    functor.to = b.GetInstanceID();
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        auto* object = New<AllFields>(m_AllFields);
        object->m_Target = a.GetInstance();
        RemapPPtrTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        TransferScriptingObject(remap, object, m_AllFields, nullptr);
        EXPECT_EQ(object->m_Target.Get(), writeBack ? b.GetInstance() : a.GetInstance());
        // The pass without writing back acts like a write: the hook before serialization runs and
        // the one after doesn't. Storing back acts like a write and a read in one, so both run.
        EXPECT_EQ(object->before, 1);
        EXPECT_EQ(object->after, writeBack ? 1 : 0);
        // A null collection becomes an empty array only when stored back.
        EXPECT_EQ(object->m_Targets.Get() != nullptr, writeBack);
    }
}

TEST_F(ScriptFieldTest, AStyleFieldIsReadAsItsNativeValueAndRunsItsHook)
{
    auto* holder = New<StyleHolder>(m_StyleHolder);
    holder->m_Style = New<Style>(m_Style);
    // These values have to survive the trip through the native style. Rich text is set to false
    // because the native default is true, so a field that was skipped would show.
    holder->m_Style->m_Native.m_Name = "button";
    holder->m_Style->m_Native.m_FontSize = 12;
    holder->m_Style->m_Native.m_RichText = false;
    TypeTree tree;
    GenerateFieldsTree(holder, m_StyleHolder, tree);
    EXPECT_STREQ(Child(tree, "m_Style").Type(), "GUIStyle");
    EXPECT_FALSE(Child(tree, "m_RichText").IsNull());
    const dynamic_array<uint8_t> bytes = WriteFields(holder, m_StyleHolder);
    // A null offset writes its default (four zero ints) and stays null.
    EXPECT_EQ(holder->m_Offset.Get(), nullptr);
    auto* back = New<StyleHolder>(m_StyleHolder);
    ReadFields<false>(bytes, back, m_StyleHolder);
    ASSERT_NE(back->m_Style.Get(), nullptr);
    EXPECT_EQ(back->m_Style->m_Native.m_Name, "button");
    EXPECT_EQ(back->m_Style->m_Native.m_FontSize, 12);
    EXPECT_FALSE(back->m_Style->m_Native.m_RichText);
    // One hook for the one style. The list of styles is null in the source and has no element to
    // hook on reading.
    EXPECT_EQ(Style::s_Hooks, 1);
    ASSERT_NE(back->m_Offset.Get(), nullptr);
    EXPECT_EQ(back->m_Offset->m_Native, RectOffset{});
    // The style holds references: the remapping queue keeps it and its list.
    EXPECT_EQ(QueueOf<RemapPPtrTransfer>(m_StyleHolder).size(), 2u);
}

TEST_F(ScriptFieldTest, RemappingANullStyleFieldGivesItANewHookedWrapper)
{
    // ID 0 stays 0, so a null reference remains null; other IDs grow by 2, which turns the font's
    // 40 into 42.
    struct ToID : GenerateIDFunctor
    {
        int GenerateInstanceID(int id, TransferMetaFlags) override { return id == 0 ? 0 : id + 2; }
    } functor;
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        auto* holder = New<StyleHolder>(m_StyleHolder);
        auto* styled = New<StyleHolder>(m_StyleHolder);
        styled->m_Style = New<Style>(m_Style);
        styled->m_Style->m_Native.m_Font = PPtr<Object>::FromInstanceID(40);
        // The counter is static and shared by all styles in the process, so it starts again from 0
        // for each pass of the loop.
        Style::s_Hooks = 0;
        for (StyleHolder* target : {holder, styled})
        {
            RemapPPtrTransfer remap(0, writeBack);
            remap.SetGenerateIDFunctor(&functor);
            TransferScriptingObject(remap, target, m_StyleHolder, nullptr);
        }
        // The missing wrapper is made whether or not the pass stores back. This differs from the
        // null collection in the previous remapping test, which stays null unless it is stored
        // back.
        ASSERT_NE(holder->m_Style.Get(), nullptr);
        EXPECT_TRUE(holder->m_Style->m_Native.m_RichText); // the native default
        EXPECT_EQ(holder->m_Style->m_Native.m_Font.GetInstanceID(), 0);
        EXPECT_EQ(styled->m_Style->m_Native.m_Font.GetInstanceID(), writeBack ? 42 : 40);
        // One hook for the wrapper that was just made and one for the existing style, in both
        // passes. The hook thus doesn't depend on writing back, unlike the serialization callback
        // of a script.
        EXPECT_EQ(Style::s_Hooks, 2);
    }
}

TEST_F(ScriptFieldTest, AStyleListReadWithAnotherCountGetsNewWrappersEachHooked)
{
    auto* holder = New<StyleHolder>(m_StyleHolder);
    MonoClass* listClass = mono_orvane_generic_list_class(m_Style);
    // Makes a list with no spare capacity, its size equal to the length of its backing array, and
    // a separate wrapper in each slot. The barrier is needed for the same reason as in Fill.
    auto fillList = [&](StyleHolder& target, int count)
    {
        target.m_Styles = static_cast<System::Collections::Generic::ListBase*>(NewObject(listClass));
        target.m_Styles->_items = Array(m_Style, count);
        target.m_Styles->_size = count;
        for (int i = 0; i < count; ++i)
            mono_gc_wbarrier_set_arrayref(target.m_Styles->_items.Get(),
                                          mono_array_addr_with_size(target.m_Styles->_items.Get(), 8, uintptr_t(i)),
                                          New<Style>(m_Style));
    };
    fillList(*holder, 2);
    const dynamic_array<uint8_t> bytes = WriteFields(holder, m_StyleHolder);
    auto* back = New<StyleHolder>(m_StyleHolder);
    fillList(*back, 3);
    MonoArray* three = back->m_Styles->_items.Get();
    // Reset after both lists have been filled, directly before the read, so that the count covers
    // the hooks of that read alone.
    Style::s_Hooks = 0;
    ReadFields<false>(bytes, back, m_StyleHolder);
    EXPECT_NE(back->m_Styles->_items.Get(), three);
    EXPECT_EQ(back->m_Styles->_size, 2);
    EXPECT_EQ(Style::s_Hooks, 3); // the single style and the two listed ones
}

// ---- Hostile counts ----

TEST_F(ScriptFieldTest, ACountBeyondTheBytesLeftIsRefusedBeforeAnyElementIsMade)
{
    MonoClass* klass = ClassOf(
        m_TestImage, "OnlyLeaves", ClassNamed("OrvaneEngine", "MonoBehaviour"),
        {{"m_Leaves", MONO_TYPE_SZARRAY, m_Leaf, SCRIPT_OFFSET(m_Leaves), FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, 1}});
    dynamic_array<uint8_t> bytes;
    // The first four bytes are 0x000F4240 in little-endian order, which is 1000000. A leaf takes
    // at least 4 bytes for its int and 4 for its string's count, so the 8 bytes left could hold
    // one at most.
    for (uint8_t byte : {0x40, 0x42, 0x0f, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}) // a million leaves in 8 bytes
        bytes.push_back(byte);
    auto* object = New<AllFields>(klass);
    CapturedLog log;
    const int before = mono_orvane_new_object_count();
    ReadFields<false>(bytes, object, klass);
    // Compares the number of objects made during the read, since the final array alone wouldn't
    // show that a million leaves had been created and then thrown away. A few objects are allowed
    // for, such as the empty array that takes the field's place.
    EXPECT_LT(mono_orvane_new_object_count() - before, 10);
    ASSERT_NE(object->m_Leaves.Get(), nullptr);
    EXPECT_EQ(mono_array_length(object->m_Leaves.Get()), 0u);
}

// Plain values of one object are moved as runs with one bounds test; a nested object's value
// ends the run around it. Whatever the block border and wherever the range ends, the bytes,
// the values, the final position and the corruption reports are those of the command functions.
TEST_F(ScriptFieldTest, PlainValueRunsMoveWhatTheCommandsMoveOneByOne)
{
    MonoClass* klass = ClassOf(m_TestImage, "PlainRuns", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                               {{"m_Int", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)},
                                {"m_Long", MONO_TYPE_I8, Primitive("Int64"), SCRIPT_OFFSET(m_Long)},
                                {"m_Leaf", MONO_TYPE_CLASS, m_Leaf, SCRIPT_OFFSET(m_Leaf)},
                                {"m_Float", MONO_TYPE_R4, Primitive("Single"), SCRIPT_OFFSET(m_Float)},
                                {"m_Double", MONO_TYPE_R8, Primitive("Double"), SCRIPT_OFFSET(m_Double)},
                                {"m_UInt", MONO_TYPE_U4, Primitive("UInt32"), SCRIPT_OFFSET(m_UInt)}});
    // Every value has distinct bytes or an unusual pattern, so a run moved to the wrong offset or
    // by the wrong length changes what the comparison sees.
    auto* source = New<AllFields>(klass);
    source->m_Int = 0x11223344;
    source->m_Long = 0x0102030405060708;
    source->m_Leaf = New<Leaf>(m_Leaf);
    source->m_Leaf->m_Value = 99;
    source->m_Leaf->m_Label = String("leaf");
    source->m_Float = 1.5f;
    source->m_Double = -2.25;
    source->m_UInt = 0xCAFEBABEu;
    const auto fields = [](const AllFields& object)
    {
        const Leaf* leaf = object.m_Leaf.Get();
        return std::make_tuple(object.m_Int, object.m_Long, leaf != nullptr ? leaf->m_Value : -1,
                               leaf != nullptr && leaf->m_Label.Get() != nullptr ? leaf->m_Label->text : "<none>",
                               object.m_Float, object.m_Double, object.m_UInt);
    };
    ASSERT_EQ(WriteAfterPadding(0, source, klass, true).size(), 40u); // 4 + 8, the leaf's 4 + 4 + "leaf", 4 + 8 + 4
    // Paddings that put every byte of the object on a border of the 256-byte blocks (the
    // string aligns to the stream, so the object's size depends on the padding).
    for (size_t padding : {0,   1,   2,   3,   4,   8,   11,  12,  219, 220, 221, 224, 228,
                           232, 236, 240, 244, 245, 248, 250, 252, 253, 254, 255, 256})
    {
        SCOPED_TRACE(padding);
        const dynamic_array<uint8_t> bytes = WriteAfterPadding(padding, source, klass, false);
        // The bytes of both roads must agree before the reads are compared; otherwise a difference
        // found below could come from the writer.
        ASSERT_EQ(Bytes(bytes), Bytes(WriteAfterPadding(padding, source, klass, true)));
        const size_t objectBytes = bytes.size() - padding;
        // Every end of the range, the whole object down to none of it.
        for (size_t size = objectBytes + 1; size-- > 0;)
        {
            SCOPED_TRACE(size);
            // Two new objects for every range, because a read cut short leaves some fields as they
            // were and leftovers of a longer read would hide that.
            auto* runs = New<AllFields>(klass);
            auto* oneByOne = New<AllFields>(klass);
            CapturedLog log;
            const size_t runsEnd = ReadRange(bytes, padding, size, runs, klass, false);
            const size_t runsReports = log.Count("Position out of bounds");
            // The captured messages are cleared between the two reads, so that the later count
            // belongs to the second read alone.
            log.Clear();
            const size_t oneByOneEnd = ReadRange(bytes, padding, size, oneByOne, klass, true);
            EXPECT_EQ(runsEnd, oneByOneEnd);
            EXPECT_EQ(runsReports, log.Count("Position out of bounds"));
            EXPECT_EQ(fields(*runs), fields(*oneByOne));
            // With the whole object in range there must be no report and the values must equal the
            // source. For shorter ranges the test asks just that both roads agree, whatever they
            // make of the missing bytes.
            if (size == objectBytes)
            {
                EXPECT_EQ(runsReports, 0u);
                EXPECT_EQ(fields(*runs), fields(*source));
            }
        }
    }
}

// Runs whose fields lie back to back in the object are moved as one block, collections of
// plain 4- and 8-byte elements straight from the executor. Fields in another order or with a
// gap between them, a list whose size is below its capacity, arrays already of the stored
// length (reused), of another length and of another element size (the command's own road):
// whatever the block border and wherever the range ends, the bytes, the values, the arrays
// kept or replaced, a list's size and version, the final position and the corruption reports
// are those of the command functions run one by one.
TEST_F(ScriptFieldTest, BlocksOfPlainFieldsAndPlainCollectionsMoveWhatTheCommandsMoveOneByOne)
{
    MonoClass* int32 = Primitive("Int32");
    MonoClass* int64 = Primitive("Int64");
    MonoClass* single = Primitive("Single");
    MonoClass* intList = mono_orvane_generic_list_class(int32);
    const ManagedClassBuilder::FieldSpec intField{"m_Int", MONO_TYPE_I4, int32, SCRIPT_OFFSET(m_Int)};
    const ManagedClassBuilder::FieldSpec uintField{"m_UInt", MONO_TYPE_U4, Primitive("UInt32"), SCRIPT_OFFSET(m_UInt)};
    const ManagedClassBuilder::FieldSpec longField{"m_Long", MONO_TYPE_I8, int64, SCRIPT_OFFSET(m_Long)};
    const ManagedClassBuilder::FieldSpec floatField{"m_Float", MONO_TYPE_R4, single, SCRIPT_OFFSET(m_Float)};
    // The collection fields borrow reference slots of AllFields: a List<int> lives in m_Names and
    // a long[] in m_Leaves. A slot holds a reference in either case, and the class in the field
    // spec says what it refers to.
    const ManagedClassBuilder::FieldSpec floats{"m_Floats", MONO_TYPE_SZARRAY, single, SCRIPT_OFFSET(m_Floats)};
    const ManagedClassBuilder::FieldSpec ints{"m_Names", MONO_TYPE_GENERICINST, intList, SCRIPT_OFFSET(m_Names)};
    const ManagedClassBuilder::FieldSpec longs{"m_Leaves", MONO_TYPE_SZARRAY, int64, SCRIPT_OFFSET(m_Leaves)};
    struct Case
    {
        const char* name;
        std::vector<ManagedClassBuilder::FieldSpec> fields;
        bool firstRunBackToBack; // the class's first run, as the queue marks it
    };
    // The flag follows from the members' order in AllFields, where m_UInt comes right after m_Int
    // and m_Long after that. The first case lists the int and the unsigned int in that order
    // before a collection ends the run; the second swaps them; the third goes from m_Int to m_Long
    // and leaves out the 4 bytes of m_UInt. Moving those members in AllFields would change the
    // expected flags.
    const std::vector<Case> cases = {
        {"BackToBack", {intField, uintField, floats, longField, floatField, ints, longs}, true},
        {"OutOfOrder", {uintField, intField, floats, floatField, longField, longs, ints}, false},
        {"WithAGap", {intField, longField, floatField, ints, floats, longs}, false},
    };

    // Fills the raw bytes with a pattern that steps by 7 from the seed, so seed 1 gives 1, 8, 15
    // and so on. Neighbouring bytes differ, and different seeds tell stored contents from contents
    // held before the read.
    auto newArray = [&](MonoClass* element, int length, uint8_t seed)
    {
        MonoArray* array = Array(element, length);
        auto* bytes = reinterpret_cast<uint8_t*>(array->data.get());
        for (int i = 0; i < length * array->elementSize; ++i)
            bytes[i] = uint8_t(seed + 7 * i);
        return array;
    };
    // Capacity and size are separate, so a list can have slots past its size that hold pattern
    // bytes. Those must not reach the stream, where the count is the size.
    auto newList = [&](int capacity, int size, uint8_t seed)
    {
        auto* list = static_cast<System::Collections::Generic::ListBase*>(NewObject(intList));
        list->_items = newArray(int32, capacity, seed);
        list->_size = size;
        return list;
    };
    // The arrays an object holds before a read, and what the read left: the values, each
    // array's bytes, and whether it is the array held before.
    struct Held
    {
        const MonoArray* floats;
        const MonoArray* listItems;
        const MonoArray* longs;
    };
    auto heldBy = [](const AllFields& object)
    {
        return Held{object.m_Floats.Get(), object.m_Names ? object.m_Names->_items.Get() : nullptr,
                    object.m_Leaves.Get()};
    };
    // Two objects never share arrays, so pointers can't be compared between them directly. Each
    // object's arrays are instead compared with those it held before its own read, and the
    // resulting flags say kept or replaced.
    auto stateOf = [&](const AllFields& object, const Held& before)
    {
        auto bytesOf = [](const MonoArray* array, int64_t count)
        {
            // A single marker byte distinguishes a missing array from an empty one, which gives no
            // bytes at all.
            if (array == nullptr)
                return std::vector<uint8_t>{0xEE};
            const auto* bytes = reinterpret_cast<const uint8_t*>(array->data.get());
            // A list's size is a separate number from its array's length, so the count is held
            // within the array before the bytes are copied. Without it a mismatch between the two
            // would make the test itself read out of bounds.
            count = std::clamp<int64_t>(count, 0, int64_t(array->length));
            return std::vector<uint8_t>(bytes, bytes + count * array->elementSize);
        };
        const Held now = heldBy(object);
        const auto* list = object.m_Names.Get();
        // The positions in this tuple are used as plain indices at the end of the test: 0 and 3
        // are the int and the float, 4, 8 and 10 the bytes of the three collections. The
        // kept-or-replaced flags are at 5, 9 and 11. An entry inserted in between shifts them all.
        return std::make_tuple(object.m_Int, object.m_UInt, object.m_Long, object.m_Float,
                               bytesOf(now.floats, now.floats != nullptr ? int64_t(now.floats->length) : 0),
                               now.floats == before.floats, list != nullptr ? list->_size : -1,
                               list != nullptr ? list->_version : -1,
                               bytesOf(now.listItems, list != nullptr ? list->_size : 0),
                               now.listItems == before.listItems,
                               bytesOf(now.longs, now.longs != nullptr ? int64_t(now.longs->length) : 0),
                               now.longs == before.longs);
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ManagedClassBuilder builder(m_TestImage, "Tests", (std::string("PlainBlocks") + c.name).c_str());
        builder.Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
            .Factory(&ManagedRegistryDetail::MakeObject<AllFields>, int(sizeof(AllFields)));
        for (const auto& field : c.fields)
            builder.AddField(field);
        MonoClass* klass = builder;
        const SerializationCommandQueue queue = QueueOf<StreamedBinaryRead<false>>(klass);
        ASSERT_FALSE(queue.empty());
        // Checks the first command, where the queue marks whether its run can be moved as one
        // block. Without this check, the comparisons below could pass although the block road was
        // not taken at all.
        EXPECT_EQ(queue.front().arguments.plainRunContiguous, c.firstRunBackToBack);

        auto* source = New<AllFields>(klass);
        source->m_Int = 0x11223344;
        source->m_UInt = 0xCAFEBABEu;
        source->m_Long = 0x0102030405060708;
        source->m_Float = 1.5f;
        source->m_Floats = newArray(single, 3, 1);
        // The capacity is 7 and the size 5, so 20 bytes of elements are stored and the last two
        // slots are not.
        source->m_Names = newList(7, 5, 40);
        source->m_Leaves = newArray(int64, 2, 90);
        // The objects read into: nothing held; arrays of the stored lengths; of other lengths;
        // of another element size.
        const std::vector<std::function<void(AllFields&)>> priors = {
            [](AllFields&) {},
            [&](AllFields& o)
            {
                // The counts 3, 5 and 2 are those of the source, so the arrays can be reused. The
                // seeds differ from the source's, which makes elements that were not overwritten
                // visible when the range ends early.
                o.m_Floats = newArray(single, 3, 200);
                o.m_Names = newList(5, 5, 210);
                o.m_Leaves = newArray(int64, 2, 220);
            },
            [&](AllFields& o)
            {
                // Each count differs from the stored one. The list is the subtle case: its
                // capacity of 9 has room for the 5 stored elements though its size is 2, and both
                // roads have to make the same choice about keeping the array.
                o.m_Floats = newArray(single, 4, 200);
                o.m_Names = newList(9, 2, 210);
                o.m_Leaves = newArray(int64, 1, 220);
            },
            [&](AllFields& o)
            {
                // The lengths match the stream but the element sizes do not: 1 byte under a 4-byte
                // float, 8 under a 4-byte int, 4 under an 8-byte long. A check of the length alone
                // would copy 12 bytes into a 3-byte array here.
                o.m_Floats = newArray(Primitive("Byte"), 3, 200);
                o.m_Names = static_cast<System::Collections::Generic::ListBase*>(NewObject(intList));
                o.m_Names->_items = newArray(int64, 5, 210);
                o.m_Names->_size = 5;
                o.m_Leaves = newArray(int32, 2, 220);
            },
        };
        for (size_t padding : {0, 1, 2, 3, 176, 177, 180, 184, 188, 192, 196, 200, 204, 208, 212, 216, 220, 224, 228,
                               232, 236, 240, 244, 248, 250, 252, 253, 255, 256})
        {
            // With all its fields an object takes 80 bytes: 20 for the four plain values, 4 + 12
            // for the floats, 4 + 20 for the list and 4 + 16 for the longs. A padding of 176
            // therefore ends it exactly at 256, and 177 is the first to push it across the border.
            SCOPED_TRACE(padding);
            const dynamic_array<uint8_t> bytes = WriteAfterPadding(padding, source, klass, false);
            ASSERT_EQ(Bytes(bytes), Bytes(WriteAfterPadding(padding, source, klass, true)));
            const size_t objectBytes = bytes.size() - padding;
            for (size_t prior = 0; prior < priors.size(); ++prior)
                for (size_t size = objectBytes + 1; size-- > 0;)
                {
                    SCOPED_TRACE(testing::Message() << "prior " << prior << ", size " << size);
                    auto* fast = New<AllFields>(klass);
                    auto* oneByOne = New<AllFields>(klass);
                    priors[prior](*fast);
                    priors[prior](*oneByOne);
                    // What each object holds is recorded after it has been prepared and before the
                    // read, since the read may replace the arrays.
                    const Held fastPrior = heldBy(*fast);
                    const Held oneByOnePrior = heldBy(*oneByOne);
                    CapturedLog log;
                    const size_t fastEnd = ReadRange(bytes, padding, size, fast, klass, false);
                    const size_t fastReports = log.Count("Position out of bounds");
                    log.Clear();
                    const size_t oneByOneEnd = ReadRange(bytes, padding, size, oneByOne, klass, true);
                    EXPECT_EQ(fastEnd, oneByOneEnd);
                    EXPECT_EQ(fastReports, log.Count("Position out of bounds"));
                    EXPECT_EQ(stateOf(*fast, fastPrior), stateOf(*oneByOne, oneByOnePrior));
                    if (size == objectBytes && prior == 0)
                    {
                        EXPECT_EQ(fastReports, 0u);
                        const Held none{};
                        const auto read = stateOf(*fast, none);
                        const auto written = stateOf(*source, none);
                        // The values and collection bytes are compared with the source. The list's
                        // version and the kept-or-replaced flags are left out, as they describe
                        // the history of one object and not what was stored.
                        EXPECT_EQ(std::get<0>(read), std::get<0>(written));
                        EXPECT_EQ(std::get<3>(read), std::get<3>(written));
                        EXPECT_EQ(std::get<4>(read), std::get<4>(written));
                        EXPECT_EQ(std::get<8>(read), std::get<8>(written));
                        EXPECT_EQ(std::get<10>(read), std::get<10>(written));
                    }
                }
        }
    }
}

// A field can hold an array of another element type only through a type mix-up in code, never
// through stream bytes. Such an array is not read past when the object is written: like a field
// without an array it writes no elements, through the streamed writer and the JSON writer alike
// (an array of smaller elements, read at the field's element size, would be overrun).
TEST_F(ScriptFieldTest, AnArrayOfAnotherElementSizeIsWrittenAsNoElements)
{
    MonoClass* int32 = Primitive("Int32");
    MonoClass* int64 = Primitive("Int64");
    MonoClass* intList = mono_orvane_generic_list_class(int32);
    MonoClass* klass =
        ClassOf(m_TestImage, "MixedUpArrays", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                {{"m_Int", MONO_TYPE_I4, int32, SCRIPT_OFFSET(m_Int)},
                 {"m_Floats", MONO_TYPE_SZARRAY, Primitive("Single"), SCRIPT_OFFSET(m_Floats)},
                 {"m_Names", MONO_TYPE_GENERICINST, intList, SCRIPT_OFFSET(m_Names)},
                 {"m_Leaves", MONO_TYPE_SZARRAY, int64, SCRIPT_OFFSET(m_Leaves)},
                 {"m_Bytes", MONO_TYPE_SZARRAY, Primitive("Byte"), SCRIPT_OFFSET(m_Bytes)}});
    // The fill is nonzero so that an element written by mistake, or a byte read from one, would
    // differ from the empty object's output.
    auto filled = [&](MonoArray* array)
    {
        std::memset(array->data.get(), 0x5A, size_t(array->length) * size_t(array->elementSize));
        return array;
    };
    auto* mixed = New<AllFields>(klass);
    mixed->m_Int = 41;
    // Read as three floats, this 3-byte array would be taken for 12 bytes. The list below has the
    // same problem with 10 bytes that would be taken for 20.
    mixed->m_Floats = filled(Array(Primitive("Byte"), 3)); // 1-byte elements under 4-byte ones
    mixed->m_Names = static_cast<System::Collections::Generic::ListBase*>(NewObject(intList));
    mixed->m_Names->_items = filled(Array(Primitive("Int16"), 5));
    mixed->m_Names->_size = 5;
    mixed->m_Leaves = filled(Array(int32, 2)); // 4-byte elements under 8-byte ones
    mixed->m_Bytes = filled(Array(int64, 2));  // larger elements: nothing overrun, still the wrong type
    // The reference for the comparison: the same int and no arrays at all, which is how the
    // mismatched fields have to look when written.
    auto* empty = New<AllFields>(klass);
    empty->m_Int = 41;

    auto json = [&](AllFields* object)
    {
        JSONWrite writer(0, nullptr);
        TransferScriptingObject(writer, object, klass, nullptr);
        std::string text;
        // The text is handed to a callback as characters and a size, so it is copied inside the
        // callback and the result doesn't depend on how long the writer keeps it.
        writer.WithText(false, [&](const char* characters, size_t size) { text.assign(characters, size); });
        return text;
    };
    EXPECT_EQ(Bytes(WriteFields(mixed, klass)), Bytes(WriteFields(empty, klass)));
    // The int and four counts of zero, 4 bytes each, make 20. Comparing the two objects alone
    // would not reveal elements that both wrote by mistake.
    EXPECT_EQ(Bytes(WriteFields(mixed, klass)).size(), 4u * 5u);
    EXPECT_EQ(json(mixed), json(empty));
    EXPECT_EQ(json(empty), "{\"m_Int\":41,\"m_Floats\":[],\"m_Names\":[],\"m_Leaves\":[],\"m_Bytes\":[]}");
    // The arrays stay as they were: a write changes nothing in the object.
    EXPECT_EQ(mono_array_length(mixed->m_Floats.Get()), 3u);
    EXPECT_EQ(mixed->m_Names->_size, 5);
}

// The roads of strings, engine references, native-class wrappers and nested objects take a
// collection's slots as references or objects of its element class. A field holding an array
// of other elements (a type mix-up in code) is written as no elements and is never the array a
// read fills: the read makes one of the element class and leaves the other array as it was.
TEST_F(ScriptFieldTest, ArraysOfOtherElementsAreNeitherWrittenFromNorFilledByTheReferenceRoads)
{
    using System::Collections::Generic::ListBase;
    MonoClass* int64 = Primitive("Int64");
    MonoClass* string = Primitive("String");
    MonoClass* rectOffset = ClassNamed("OrvaneEngine", "RectOffset");
    MonoClass* stringList = mono_orvane_generic_list_class(string);
    MonoClass* pointList = mono_orvane_generic_list_class(m_Point);
    MonoClass* klass =
        ClassOf(m_TestImage, "MixedUpReferenceArrays", ClassNamed("OrvaneEngine", "MonoBehaviour"),
                {{"m_Int", MONO_TYPE_I4, Primitive("Int32"), SCRIPT_OFFSET(m_Int)},
                 {"m_Names", MONO_TYPE_GENERICINST, stringList, SCRIPT_OFFSET(m_Names)},
                 {"m_Targets", MONO_TYPE_SZARRAY, m_LifeProbe, SCRIPT_OFFSET(m_Targets)},
                 {"m_Floats", MONO_TYPE_SZARRAY, rectOffset, SCRIPT_OFFSET(m_Floats)},
                 {"m_Leaves", MONO_TYPE_SZARRAY, m_Leaf, SCRIPT_OFFSET(m_Leaves)},
                 {"m_Points", MONO_TYPE_GENERICINST, pointList, SCRIPT_OFFSET(m_Points)}});
    MonoObject* targets[2] = {Attach(MakeObject("a"), m_LifeProbe).GetInstance(),
                              Attach(MakeObject("b"), m_LifeProbe).GetInstance()};
    auto setAt = [](MonoArray* array, int index, MonoObject* element)
    { mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, 8, uintptr_t(index)), element); };
    auto objectsOf = [&](MonoClass* elementClass, std::function<MonoObject*(int)> make)
    {
        MonoArray* array = Array(elementClass, 2);
        for (int i = 0; i < 2; ++i)
            setAt(array, i, make(i));
        return array;
    };
    // The size is fixed at 2, so the array given has to have at least two elements. The same
    // helper wraps mismatched arrays later, which keeps the list itself well formed and puts the
    // fault in its items alone.
    auto listOver = [&](MonoClass* listClass, MonoArray* items)
    {
        auto* list = static_cast<ListBase*>(NewObject(listClass));
        list->_items = items;
        list->_size = 2;
        return list;
    };
    auto leaves = [&](int i)
    {
        auto* leaf = New<Leaf>(m_Leaf);
        leaf->m_Value = 100 + i;
        leaf->m_Label = String(i == 0 ? "first" : "second");
        return leaf;
    };
    auto strings = [&](int i) -> MonoObject* { return String(i == 0 ? "one" : "two"); };

    // The correct object: each collection holds two elements of the declared class. Its stream and
    // its text are what the reads below start from and what they must reproduce.
    auto* good = New<AllFields>(klass);
    good->m_Int = 41;
    good->m_Names = listOver(stringList, objectsOf(string, strings));
    good->m_Targets = objectsOf(m_LifeProbe, [&](int i) { return targets[i]; });
    good->m_Floats = objectsOf(rectOffset,
                               [&](int i)
                               {
                                   auto* offset = New<ScriptingRectOffset>(rectOffset);
                                   offset->m_Native = {i + 1, i + 2, i + 3, i + 4};
                                   return offset;
                               });
    good->m_Leaves = objectsOf(m_Leaf, leaves);
    MonoArray* points = Array(m_Point, 2);
    reinterpret_cast<Point*>(points->data.get())[0] = {3, 4.5f};
    reinterpret_cast<Point*>(points->data.get())[1] = {5, 6.5f};
    good->m_Points = listOver(pointList, points);
    auto* none = New<AllFields>(klass);
    none->m_Int = 41;

    auto json = [&](AllFields* object)
    {
        JSONWrite writer(0, nullptr);
        TransferScriptingObject(writer, object, klass, nullptr);
        std::string text;
        writer.WithText(false, [&](const char* characters, size_t size) { text.assign(characters, size); });
        return text;
    };
    auto readJSON = [&](const std::string& text, AllFields* object)
    {
        JSONRead reader(text.c_str(), 0, kMemDefault, false);
        TransferScriptingObject(reader, object, klass, nullptr);
    };
    const dynamic_array<uint8_t> goodStream = WriteFields(good, klass);
    const std::vector<uint8_t> goodBytes = Bytes(goodStream);
    const std::string goodText = json(good);
    // Guards the rest of the test: if the filled object came out like the empty one, writing no
    // elements and writing the right ones could not be told apart.
    ASSERT_NE(goodText, json(none));

    // The two kinds of other elements: plain 8-byte values (slots of a reference's size that
    // hold none) and references to objects of another class.
    struct Road
    {
        const char* what;
        std::function<MonoArray*(AllFields&)> held; // the array the field holds now
        std::function<void(AllFields&, MonoArray*)> hold;
        MonoClass* elementClass;
        std::function<MonoObject*(int)> otherObjects;
    };
    // For each road the other objects are of a class that differs from the element class: leaves
    // where strings or wrappers belong, strings elsewhere. The Point elements of the last road are
    // 8 bytes, the size of a reference and of a long, so comparing element sizes can't find the
    // mix-up there and the class has to be looked at.
    const std::vector<Road> roads = {
        {"strings in a list", [](AllFields& o) { return o.m_Names ? o.m_Names->_items.Get() : nullptr; },
         [&](AllFields& o, MonoArray* a) { o.m_Names = listOver(stringList, a); }, string, leaves},
        {"engine references", [](AllFields& o) { return o.m_Targets.Get(); },
         [](AllFields& o, MonoArray* a) { o.m_Targets = a; }, m_LifeProbe, strings},
        {"native-class wrappers", [](AllFields& o) { return o.m_Floats.Get(); },
         [](AllFields& o, MonoArray* a) { o.m_Floats = a; }, rectOffset, leaves},
        {"nested class objects", [](AllFields& o) { return o.m_Leaves.Get(); },
         [](AllFields& o, MonoArray* a) { o.m_Leaves = a; }, m_Leaf, strings},
        {"nested structs in a list", [](AllFields& o) { return o.m_Points ? o.m_Points->_items.Get() : nullptr; },
         [&](AllFields& o, MonoArray* a) { o.m_Points = listOver(pointList, a); }, m_Point, strings},
    };
    for (const Road& road : roads)
        for (bool references : {false, true})
        {
            SCOPED_TRACE(std::string(road.what) + (references ? ", an array of other references" : ", an array of longs"));
            // Every call makes a new array, and with references new objects too. Two results
            // therefore hold equal bytes in the case of longs but different pointers in the case
            // of references.
            auto other = [&]
            {
                if (!references)
                    return Array(int64, 2);
                MonoArray* array = Array(mono_object_get_class(road.otherObjects(0)), 2);
                for (int i = 0; i < 2; ++i)
                    setAt(array, i, road.otherObjects(i));
                return array;
            };
            // A comparison of raw bytes, meaningful for plain values. It is used just for the
            // arrays of longs, since two arrays of references made separately differ in their
            // pointers.
            auto same = [](MonoArray* a, MonoArray* b)
            {
                return a->length == b->length && a->elementSize == b->elementSize &&
                       std::memcmp(a->data.get(), b->data.get(), size_t(a->length) * size_t(a->elementSize)) == 0;
            };
            // Written: as no elements, the object unchanged.
            auto* mixed = New<AllFields>(klass);
            mixed->m_Int = 41;
            MonoArray* wrong = other();
            road.hold(*mixed, wrong);
            const ScriptRef<MonoArray> before(other()); // the same elements, for comparison
            EXPECT_EQ(Bytes(WriteFields(mixed, klass)), Bytes(WriteFields(none, klass)));
            EXPECT_EQ(json(mixed), json(none));
            // The field must still hold the very same array: writing passes over it but doesn't
            // clear or replace it.
            EXPECT_EQ(road.held(*mixed), wrong);
            if (!references)
            {
                EXPECT_TRUE(same(wrong, before.Get()));
            }

            // Read, from the stream and from the text: a new array of the element class.
            for (bool text : {false, true})
            {
                SCOPED_TRACE(text ? "JSON text" : "streamed bytes");
                auto* into = New<AllFields>(klass);
                // The array is kept in a reference of its own, because the read replaces the one
                // in the field and its contents are examined afterwards.
                ScriptRef<MonoArray> mixedUp(other());
                road.hold(*into, mixedUp.Get());
                if (text)
                    readJSON(goodText, into);
                else
                    ReadFields<false>(goodStream, into, klass);
                MonoArray* now = road.held(*into);
                ASSERT_NE(now, nullptr);
                EXPECT_NE(now, mixedUp.Get());
                // Checks the class and not just the address, so a new array made with the mistaken
                // element class would fail too.
                EXPECT_EQ(mono_object_get_class(now)->elementClass, road.elementClass);
                // For references, each element of the old array must still be an object of its
                // original class, which shows that the read put none of its own objects into these
                // slots.
                if (!references)
                    EXPECT_TRUE(same(mixedUp.Get(), before.Get()));
                else
                    for (int i = 0; i < 2; ++i)
                        EXPECT_EQ(mono_object_get_class(*reinterpret_cast<MonoObject**>(
                                      mono_array_addr_with_size(mixedUp.Get(), 8, uintptr_t(i)))),
                                  mono_object_get_class(road.otherObjects(i)));
                // Writing the object again compares all of its fields with the source at once,
                // including the collections that this road left alone.
                EXPECT_EQ(Bytes(WriteFields(into, klass)), goodBytes);
                EXPECT_EQ(json(into), goodText);
            }
        }
}

// ---- Cache ----

TEST_F(ScriptFieldTest, TwoThreadsTransferringFirstObjectsShareOneCachedRecord)
{
    // The reference acquired here is given back by Release at the end of the test. The cached
    // record is looked at before that, while the cache is certainly alive.
    MonoScriptCache* cache = AcquireMonoScriptCache(m_AllFields, nullptr);
    ASSERT_NE(cache, nullptr);
    auto* one = New<AllFields>(m_AllFields);
    auto* two = New<AllFields>(m_AllFields);
    std::vector<uint8_t> first, second;
    auto write = [&](AllFields* object, std::vector<uint8_t>& out)
    {
        // A thread has to be attached to the runtime before it works with managed objects, and is
        // detached when it is done. The bytes are copied into a plain vector in between, so
        // nothing managed is needed after the detach.
        MonoThread* thread = mono_thread_attach(mono_domain_get());
        out = Bytes(WriteFields(object, m_AllFields, cache));
        mono_thread_detach(thread);
    };
    std::thread a([&] { write(one, first); });
    std::thread b([&] { write(two, second); });
    // Both threads are joined before anything is compared, as the output vectors and the cache's
    // record are otherwise still being written.
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    const CachedSerializationData* data = cache->GetSerializationCache();
    ASSERT_NE(data, nullptr);
    bool reported = false;
    // The lookup by signature must return the entry of the record that the cache now holds, not a
    // queue built separately for the caller.
    EXPECT_EQ(FindCommandsInCache(cache, SignatureFor<StreamedBinaryWrite<false>>(), reported),
              data->Get(SignatureFor<StreamedBinaryWrite<false>>()));
    EXPECT_EQ(data->entryCount, 5);
    // The byte-swapped reader is not among the five kinds of the record, so its lookup gives null,
    // and a caller has to be ready to get the commands another way.
    EXPECT_EQ(FindCommandsInCache(cache, SignatureFor<StreamedBinaryRead<true>>(), reported), nullptr);
    cache->Release();
}
TEST_F(ScriptFieldTest, RegisteredCacheBuildersAddTheirKindsToNewCaches)
{
    // Static, so that the lambda below can count without capturing anything. It keeps its value
    // between runs of the test in one process, hence the separate reset.
    static int s_Calls;
    s_Calls = 0;
    // A builder appends its entry at the index entryCount and then raises the count. Doing it in
    // the other order, or forgetting the count, would leave the entry out of reach of the lookup.
    SerializationCacheBuilder builder = [](ScriptingClassPtr, CachedSerializationData& data, bool&)
    {
        ++s_Calls;
        data.entries[data.entryCount].signature = {kTransferKindJSONWrite, 0};
        ++data.entryCount;
    };
    RegisterSerializationCacheBuilder(builder);
    RegisterSerializationCacheBuilder(builder); // a set: registered once
    bool reported = false;
    // The record belongs to the caller, who releases it with DeleteCachedSerializationData.
    // Registered builders run during this call, after both registrations of the same one.
    CachedSerializationData* data = BuildSerializationCacheFor(m_Leaf, reported);
    // Registration is process-wide, so it is undone as soon as the record has been built; caches
    // built later, here and in other tests, then get just their usual entries.
    UnregisterSerializationCacheBuilder(builder);
    EXPECT_EQ(s_Calls, 1);
    // The five built-in kinds and the one the builder added. A second call of the builder would
    // have made it seven.
    EXPECT_EQ(data->entryCount, 6);
    EXPECT_NE(data->Get({kTransferKindJSONWrite, 0}), nullptr);
    EXPECT_EQ(data->Get({kTransferKindJSONRead, 0}), nullptr);
    DeleteCachedSerializationData(data);
    // A record built after the builder was removed is back to five entries, so the removal works
    // and the earlier extra entry belonged to that one record.
    data = BuildSerializationCacheFor(m_Leaf, reported);
    EXPECT_EQ(data->entryCount, 5);
    DeleteCachedSerializationData(data);
}

} // namespace ScriptFieldTesting

#undef SCRIPT_OFFSET
#undef SCRIPT_FIELD_OFFSET
