/*
 * Declares managed test classes whose field offsets come from C++ structs, so that a test can set
 * a field in C++ and have the serializer find it through the managed description. SetUp builds the
 * classes, installs a fake IMGUI interface and then refills the core class table, which has to
 * come last. The free functions run one object through a transfer function. Bytes from WriteFields
 * go straight to ReadFields<false>, through SwapByTree to ReadFields<true>, or together with a
 * tree from GenerateFieldsTree to SafeReadFields.
 */
#include "Runtime/Scripting/Serialization/Tests/ScriptFieldFixture.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

namespace ScriptFieldTesting
{
namespace
{
// Stands in for the IMGUI module and answers with the style class that the fixture declares.
struct FakeIMGUI : IIMGUI
{
    ScriptingClassPtr GetGUIStyleScriptingClass() override { return styleClass; }
    // Null until SetUp has built m_Style.
    ScriptingClassPtr styleClass = nullptr;
};
FakeIMGUI g_FakeIMGUI;

constexpr uint32_t kPublic = FIELD_ATTRIBUTE_PUBLIC;
constexpr uint32_t kPrivate = FIELD_ATTRIBUTE_PRIVATE;

// Gives the offset of a member in a class instance. The value type Point uses plain offsetof
// instead.
#define SCRIPT_FIELD(TYPE, MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)
} // namespace

// Looks in the System namespace of the core library, so name is the runtime name, such as "Int32"
// or "Single", not the C# keyword.
MonoClass* ScriptFieldTest::Primitive(const char* name) const
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}

// mono_object_new only allocates the object; the second call runs its default constructor.
MonoObject* ScriptFieldTest::NewObject(MonoClass* klass) const
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(object);
    return object;
}

MonoString* ScriptFieldTest::String(const char* text) const
{
    return mono_string_new_wrapper(text);
}

// The length must not be negative, as the cast to an unsigned type would turn -1 into a huge
// count.
MonoArray* ScriptFieldTest::Array(MonoClass* elementClass, int length) const
{
    return mono_array_new(mono_domain_get(), elementClass, uintptr_t(length));
}

// The order matters: a class has to exist before a field, a parent or a list can name it, so the
// small types come first and the components that use them later. m_TestImage and m_LifeProbe are
// not set in this method and must be in place when the builders use them.
void ScriptFieldTest::SetUp()
{
    BehaviourScriptTest::SetUp();
    RegisterNativeValueWrapperClasses(m_TestImage);
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* object = mono_orvane_defaults().objectClass;
    MonoClass* receiver = ClassNamed("OrvaneEngine", "ISerializationCallbackReceiver");
    // The engine descriptors are registered only if the interface is not in the image yet, and the
    // lookup is then repeated. AllFields needs the interface class when it is built below.
    if (receiver == nullptr)
    {
        RegisterManagedEngineAssemblyDescriptors(m_TestImage);
        receiver = ClassNamed("OrvaneEngine", "ISerializationCallbackReceiver");
    }
    MonoClass* int32 = Primitive("Int32");
    MonoClass* single = Primitive("Single");
    MonoClass* string = Primitive("String");
    MonoClass* byte = Primitive("Byte");

    m_Point = ManagedClassBuilder(m_TestImage, "Tests", "Point").ValueType(int(sizeof(Point))).Serializable();
    // A builder made from an existing class adds to that class and does not declare a new one.
    ManagedClassBuilder(m_Point).AddField({"x", MONO_TYPE_I4, int32, int(offsetof(Point, x)), kPublic});
    ManagedClassBuilder(m_Point).AddField({"y", MONO_TYPE_R4, single, int(offsetof(Point, y)), kPublic});
    // Holder is declared without fields here; a test that needs some has to add them.
    m_Holder = ManagedClassBuilder(m_TestImage, "Tests", "Holder").ValueType(int(sizeof(Holder))).Serializable();

    m_Leaf = ManagedClassBuilder(m_TestImage, "Tests", "Leaf").Parent(object).Serializable().CppType<Leaf>();
    ManagedClassBuilder(m_Leaf).AddField({"m_Value", MONO_TYPE_I4, int32, SCRIPT_FIELD(Leaf, m_Value), kPublic});
    ManagedClassBuilder(m_Leaf).AddField({"m_Label", MONO_TYPE_STRING, string, SCRIPT_FIELD(Leaf, m_Label), kPublic});
    // Leaf is the parent, so Derived declares only m_Own and gets m_Value and m_Label by
    // inheritance.
    m_Derived = ManagedClassBuilder(m_TestImage, "Tests", "Derived").Parent(m_Leaf).Serializable().CppType<Derived>();
    ManagedClassBuilder(m_Derived).AddField({"m_Own", MONO_TYPE_I4, int32, SCRIPT_FIELD(Derived, m_Own), kPublic});

    // The two enums have underlying types of one and two bytes, so code that treated an enum as a
    // four-byte int would touch neighbouring bytes.
    MonoClass* byteMode = ManagedClassBuilder(m_TestImage, "Tests", "ByteMode").Enum(byte).CppType<ByteMode>();
    m_ShortModeClass =
        ManagedClassBuilder(m_TestImage, "Tests", "ShortMode").Enum(Primitive("Int16")).CppType<ShortMode>();

    ManagedClassBuilder all(m_TestImage, "Tests", "AllFields");
    // Implementing the interface and binding both methods under their managed names gives
    // ResolveSerializationCallback an override to find on this class.
    all.Parent(monoBehaviour)
        .Implements(receiver)
        .CppType<AllFields>()
        .Method<&AllFields::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&AllFields::OnAfterDeserialize>("OnAfterDeserialize");
    m_AllFields = all;
    MonoClass* engine = nullptr;
    // Shortens the common case of a public field without attributes. Array fields call AddField
    // directly because they need the further values after the flags.
    auto add = [&](const char* name, int code, MonoClass* klass, int offset, uint32_t flags = kPublic) {
        all.AddField({name, code, klass, offset, flags});
    };
    add("m_Bool", MONO_TYPE_BOOLEAN, Primitive("Boolean"), SCRIPT_FIELD(AllFields, m_Bool));
    add("m_Byte", MONO_TYPE_U1, byte, SCRIPT_FIELD(AllFields, m_Byte));
    add("m_Int", MONO_TYPE_I4, int32, SCRIPT_FIELD(AllFields, m_Int));
    add("m_UInt", MONO_TYPE_U4, Primitive("UInt32"), SCRIPT_FIELD(AllFields, m_UInt));
    add("m_Long", MONO_TYPE_I8, Primitive("Int64"), SCRIPT_FIELD(AllFields, m_Long));
    add("m_Float", MONO_TYPE_R4, single, SCRIPT_FIELD(AllFields, m_Float));
    add("m_Double", MONO_TYPE_R8, Primitive("Double"), SCRIPT_FIELD(AllFields, m_Double));
    add("m_Short", MONO_TYPE_I2, Primitive("Int16"), SCRIPT_FIELD(AllFields, m_Short));
    add("m_Char", MONO_TYPE_CHAR, Primitive("Char"), SCRIPT_FIELD(AllFields, m_Char));
    add("m_String", MONO_TYPE_STRING, string, SCRIPT_FIELD(AllFields, m_String));
    add("m_Position", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Vector3"), SCRIPT_FIELD(AllFields, m_Position));
    add("m_Rotation", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Quaternion"),
        SCRIPT_FIELD(AllFields, m_Rotation));
    add("m_Tint", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Color"), SCRIPT_FIELD(AllFields, m_Tint));
    add("m_Tint32", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Color32"), SCRIPT_FIELD(AllFields, m_Tint32));
    add("m_Area", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Rect"), SCRIPT_FIELD(AllFields, m_Area));
    add("m_Bounds", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Bounds"), SCRIPT_FIELD(AllFields, m_Bounds));
    add("m_Mask", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "LayerMask"), SCRIPT_FIELD(AllFields, m_Mask));
    add("m_ByteMode", MONO_TYPE_VALUETYPE, byteMode, SCRIPT_FIELD(AllFields, m_ByteMode));
    // m_Target and m_Leaf have the same type code. Only the class tells a reference to a script
    // component from a plain serializable object.
    add("m_Target", MONO_TYPE_CLASS, m_LifeProbe, SCRIPT_FIELD(AllFields, m_Target));
    add("m_Point", MONO_TYPE_VALUETYPE, m_Point, SCRIPT_FIELD(AllFields, m_Point));
    add("m_Leaf", MONO_TYPE_CLASS, m_Leaf, SCRIPT_FIELD(AllFields, m_Leaf));
    // For an array the class given is that of the element, here Single. The list fields below name
    // the constructed list class instead.
    all.AddField({"m_Floats", MONO_TYPE_SZARRAY, single, SCRIPT_FIELD(AllFields, m_Floats), kPublic, {}, nullptr, 1});
    all.AddField({"m_Bytes", MONO_TYPE_SZARRAY, byte, SCRIPT_FIELD(AllFields, m_Bytes), kPublic, {}, nullptr, 1});
    add("m_Names", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(string), SCRIPT_FIELD(AllFields, m_Names));
    all.AddField({"m_Leaves", MONO_TYPE_SZARRAY, m_Leaf, SCRIPT_FIELD(AllFields, m_Leaves), kPublic, {}, nullptr, 1});
    add("m_Points", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(m_Point), SCRIPT_FIELD(AllFields, m_Points));
    all.AddField(
        {"m_Targets", MONO_TYPE_SZARRAY, m_LifeProbe, SCRIPT_FIELD(AllFields, m_Targets), kPublic, {}, nullptr, 1});
    add("m_Offset", MONO_TYPE_CLASS, ClassNamed("OrvaneEngine", "RectOffset"), SCRIPT_FIELD(AllFields, m_Offset));
    // The one private field of AllFields, and it carries no SerializeField mark.
    add("m_Private", MONO_TYPE_I4, int32, SCRIPT_FIELD(AllFields, m_Private), kPrivate);
    (void)engine;

    MonoClass* serializeField = ClassNamed("OrvaneEngine", "SerializeField");
    // The int fields of Selection differ in access, flags, attribute or name, so a test can see
    // the effect of each on whether a field is chosen.
    ManagedClassBuilder selection(m_TestImage, "Tests", "Selection");
    selection.Parent(monoBehaviour).CppType<Selection>();
    m_Selection = selection;
    // The delegate class has MulticastDelegate as its parent, which makes m_Delegate a public
    // field of a delegate type.
    MonoClass* action =
        ManagedClassBuilder(m_TestImage, "Tests", "Action").Parent(ClassNamed("System", "MulticastDelegate")).Sealed();
    selection.AddField({"m_Public", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_Public), kPublic});
    selection.AddField({"m_Private", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_Private), kPrivate});
    // Differs from m_Private in carrying the SerializeField attribute, so comparing the two shows
    // what the mark does.
    selection.AddField(
        {"m_PrivateMarked", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_PrivateMarked), kPrivate, {serializeField}});
    // A static field has no place in the instance, so there is no member offset to give and 0 is
    // passed.
    selection.AddField({"m_Static", MONO_TYPE_I4, int32, 0, kPublic | FIELD_ATTRIBUTE_STATIC});
    // This field and m_NotSerialized stay public, so that the added flag is what sets them apart
    // from m_Public.
    selection.AddField(
        {"m_ReadOnly", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_ReadOnly), kPublic | FIELD_ATTRIBUTE_INIT_ONLY});
    selection.AddField({"m_NotSerialized", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_NotSerialized),
                        kPublic | FIELD_ATTRIBUTE_NOT_SERIALIZED});
    // The managed name is deliberately unlike the C++ member name: it has angle brackets and a dot
    // in it.
    selection.AddField(
        {"<m_Dotted>k__BackingField.x", MONO_TYPE_I4, int32, SCRIPT_FIELD(Selection, m_Dotted), kPublic});
    selection.AddField({"m_Delegate", MONO_TYPE_CLASS, action, SCRIPT_FIELD(Selection, m_Delegate), kPublic});

    // Chain has a field of its own class, so the class is stored first and the field added
    // afterwards. Following the declared types from here never ends, which leaves a depth limit as
    // the only way to stop.
    m_Chain = ManagedClassBuilder(m_TestImage, "Tests", "Chain").Parent(object).Serializable().CppType<Chain>();
    ManagedClassBuilder(m_Chain).AddField({"m_Depth", MONO_TYPE_I4, int32, SCRIPT_FIELD(Chain, m_Depth), kPublic});
    ManagedClassBuilder(m_Chain).AddField({"m_Next", MONO_TYPE_CLASS, m_Chain, SCRIPT_FIELD(Chain, m_Next), kPublic});
    // Gives the chain a script component to start from.
    m_ChainRoot = ManagedClassBuilder(m_TestImage, "Tests", "ChainRoot").Parent(monoBehaviour).CppType<ChainRoot>();
    ManagedClassBuilder(m_ChainRoot)
        .AddField({"m_Chain", MONO_TYPE_CLASS, m_Chain, SCRIPT_FIELD(ChainRoot, m_Chain), kPublic});

    // The class takes the engine's namespace and name although it lives in the test image. Unlike
    // Leaf and Chain it is not marked serializable.
    m_Style = ManagedClassBuilder(m_TestImage, "OrvaneEngine", "GUIStyle")
                  .Parent(object)
                  .Sealed()
                  .CppType<Style>()
                  .Method<&Style::InternalOnAfterDeserialize>("InternalOnAfterDeserialize");
    // Holds a style both directly and as a list element, so both paths to the style class are
    // covered.
    m_StyleHolder =
        ManagedClassBuilder(m_TestImage, "Tests", "StyleHolder").Parent(monoBehaviour).CppType<StyleHolder>();
    ManagedClassBuilder(m_StyleHolder)
        .AddField({"m_Style", MONO_TYPE_CLASS, m_Style, SCRIPT_FIELD(StyleHolder, m_Style), kPublic});
    ManagedClassBuilder(m_StyleHolder)
        .AddField({"m_Styles", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(m_Style),
                   SCRIPT_FIELD(StyleHolder, m_Styles), kPublic});
    ManagedClassBuilder(m_StyleHolder)
        .AddField({"m_Offset", MONO_TYPE_CLASS, ClassNamed("OrvaneEngine", "RectOffset"),
                   SCRIPT_FIELD(StyleHolder, m_Offset), kPublic});
    // The counter is static and outlives a test, so it is reset for each one.
    Style::s_Hooks = 0;
    // The class is set before the interface is installed, so nobody can ask the fake for a style
    // class and get null.
    g_FakeIMGUI.styleClass = m_Style;
    SetIIMGUI(&g_FakeIMGUI);

    // The table is filled again now that the serialization classes exist.
    CapturedLog missingCoreEntries;
    // An earlier fill may have run before the receiver interface was registered above.
    // ResolveSerializationCallback finds nothing while that entry is null. The CapturedLog lives
    // until SetUp returns, so it takes the messages logged during the fill.
    ClearCoreScriptingClasses();
    FillCoreScriptingClasses();
}

// The fake is removed first, so the base fixture tears down without an interface that still hands
// out a test class.
void ScriptFieldTest::TearDown()
{
    SetIIMGUI(nullptr);
    BehaviourScriptTest::TearDown();
}

// Writes the script fields alone, with no engine half before them. A null cache is allowed, and
// FindCommandsInCache then has no stored queue to offer.
dynamic_array<uint8_t> WriteFields(MonoObject* object, MonoClass* klass, const MonoScriptCache* cache)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& writerCache = writer.Init(0, BuildTargetSelection::NoTarget());
    writerCache.InitWrite(cacher);
    TransferScriptingObject(writer, object, klass, cache);
    // Writing has to be completed before bytes is returned, since the writer works through a
    // cache.
    writerCache.CompleteWriting();
    return bytes;
}

// Returns the position where reading ended. A test can compare it with bytes.size() to see whether
// the whole stream was used. With kSwap set, the bytes must be in the opposite byte order.
template<bool kSwap>
size_t ReadFields(const dynamic_array<uint8_t>& bytes, MonoObject* object, MonoClass* klass,
                  const MonoScriptCache* cache, uint32_t flags)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(flags);
    CachedReader& readerCache = reader.GetCachedReader();
    readerCache.InitRead(cacher, 0, bytes.size());
    TransferScriptingObject(reader, object, klass, cache);
    return readerCache.End();
}
template size_t ReadFields<false>(const dynamic_array<uint8_t>&, MonoObject*, MonoClass*, const MonoScriptCache*,
                                  uint32_t);
template size_t ReadFields<true>(const dynamic_array<uint8_t>&, MonoObject*, MonoClass*, const MonoScriptCache*,
                                 uint32_t);

// Replaces whatever the tree held before. The object's fields become children of a root named
// "Base" whose type is the class name.
void GenerateFieldsTree(MonoObject* object, MonoClass* klass, TypeTree& tree)
{
    tree.Reset();
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.BeginTransfer("Base", mono_class_get_name(klass), nullptr, 0);
    TransferScriptingObject(proxy, object, klass, nullptr);
    proxy.EndTransfer();
}

// Reads bytes laid out as the stored tree describes into an object whose class may have other
// fields. The root name and type match those that GenerateFieldsTree gives.
size_t SafeReadFields(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, MonoObject* object, MonoClass* klass)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& readerCache = reader.Init(stored.Root(), 0, int64_t(bytes.size()), 0);
    readerCache.InitRead(cacher, 0, bytes.size());
    // If the root is not found, the object is left alone and EndTransfer is skipped, because it
    // belongs to a BeginTransfer that succeeded.
    if (reader.BeginTransfer("Base", mono_class_get_name(klass), nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, object, klass, nullptr);
        reader.EndTransfer();
    }
    return readerCache.End();
}

// Works on a copy, so the caller can still read the original bytes. The tree is needed to know how
// wide each value is: an int stored as 01 00 00 00 becomes 00 00 00 01, while single bytes stay as
// they are.
dynamic_array<uint8_t> SwapByTree(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    dynamic_array<uint8_t> swapped = bytes;
    serialize_test::SwapStreamByTree(tree.Root(), swapped, 0);
    return swapped;
}
} // namespace ScriptFieldTesting

#undef SCRIPT_FIELD
