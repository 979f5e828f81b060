// JsonUtility's internal calls over script classes: the text of an object, the outcomes of
// every argument case, the JSON instances of the script-field commands and the module's
// cache builders.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/JSONSerialize/JSONSerializeModule.h"
#include "Runtime/JSONSerialize/JSONUtility.h"
#include "Runtime/Scripting/CachedSerializationData.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Serialization/Tests/ScriptFieldFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace ScriptFieldTesting;
using System::Collections::Generic::ListBase;

// The native layout of a script class. SetUp registers each field by its offset in this struct, so
// a new member stays unknown to the JSON code until a matching field call is added. The initial
// values play the part of the script's constructor.
struct Sample : MonoObject
{
    int32_t a = 1;
    float b = 0.5f;
    ScriptRef<MonoString> c;
    OrvaneEngine::Layout::Vector3 v{1, 2, 3};
    ScriptRef<ListBase> l;
};

struct Empty : MonoObject
{
};

// The constructor's value stays when the text lacks the member.
struct WithDefault : MonoObject
{
    int32_t m_Five = 5;
    int32_t m_Other = 0;
};

// Counts the serialization callbacks. The counters are not registered as script fields, so they
// don't appear in the JSON and reading can't overwrite them.
struct Counted : MonoObject
{
    void OnBeforeSerialize() { ++before; }
    void OnAfterDeserialize() { ++after; }
    int before = 0;
    int after = 0;
};

struct Inner : Counted
{
    int32_t m_Value = 0;
};

// Brings together the kinds of field that nest or refer: an object held by value in the text, an
// array of such objects, a reference to a component, and bools both alone and in an array.
struct Outer : Counted
{
    ScriptRef<Inner> m_Inner;
    ScriptRef<MonoArray> m_Inners; // Inner[]
    ScriptRef<MonoObject> m_Ref;   // a script component
    ScriptRef<MonoArray> m_Flags;  // bool[]
    bool m_Flag = false;
};

class JsonUtilityTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the image, the primitive classes and the component classes
        // used below are its work.
        ScriptFieldTest::SetUp();
        MonoClass* object = mono_orvane_defaults().objectClass;
        MonoClass* int32 = Primitive("Int32");
        MonoClass* receiver = ClassNamed("OrvaneEngine", "ISerializationCallbackReceiver");
        // Registers a public field. For an array the type is that of the element and rank is 1, as
        // with m_Inners and m_Flags.
        auto field = [](MonoClass* klass, const char* name, int code, MonoClass* type, int offset, int rank = 0) {
            ManagedClassBuilder(klass).AddField({name, code, type, offset, FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, rank});
        };

        // Fields are written in the order they are added here, and the expected texts in the tests
        // rely on it.
        m_Sample = ManagedClassBuilder(m_TestImage, "Tests", "Sample").Parent(object).Serializable().CppType<Sample>();
        field(m_Sample, "a", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(Sample, a));
        field(m_Sample, "b", MONO_TYPE_R4, Primitive("Single"), ORVANE_SCRIPT_FIELD_OFFSET(Sample, b));
        field(m_Sample, "c", MONO_TYPE_STRING, Primitive("String"), ORVANE_SCRIPT_FIELD_OFFSET(Sample, c));
        field(m_Sample, "v", MONO_TYPE_VALUETYPE, ClassNamed("OrvaneEngine", "Vector3"),
              ORVANE_SCRIPT_FIELD_OFFSET(Sample, v));
        field(m_Sample, "l", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(int32),
              ORVANE_SCRIPT_FIELD_OFFSET(Sample, l));

        m_Empty = ManagedClassBuilder(m_TestImage, "Tests", "Empty").Parent(object).Serializable().CppType<Empty>();
        m_WithDefault = ManagedClassBuilder(m_TestImage, "Tests", "WithDefault")
                            .Parent(object)
                            .Serializable()
                            .CppType<WithDefault>();
        field(m_WithDefault, "m_Five", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(WithDefault, m_Five));
        field(m_WithDefault, "m_Other", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(WithDefault, m_Other));
        // Abstract and without a native type, since no instance of it is to be made.
        m_Abstract = ManagedClassBuilder(m_TestImage, "Tests", "Shape").Parent(object).Serializable().Abstract();

        // The interface marks the class as one that wants callbacks, and the two methods are what
        // gets called. Outer is set up the same way.
        m_Inner = ManagedClassBuilder(m_TestImage, "Tests", "Inner")
                      .Parent(object)
                      .Serializable()
                      .Implements(receiver)
                      .CppType<Inner>()
                      .Method<&Inner::OnBeforeSerialize>("OnBeforeSerialize")
                      .Method<&Inner::OnAfterDeserialize>("OnAfterDeserialize");
        field(m_Inner, "m_Value", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(Inner, m_Value));
        // Outer must follow Inner, because its fields take the finished Inner class as their type.
        m_Outer = ManagedClassBuilder(m_TestImage, "Tests", "Outer")
                      .Parent(object)
                      .Serializable()
                      .Implements(receiver)
                      .CppType<Outer>()
                      .Method<&Outer::OnBeforeSerialize>("OnBeforeSerialize")
                      .Method<&Outer::OnAfterDeserialize>("OnAfterDeserialize");
        field(m_Outer, "m_Inner", MONO_TYPE_CLASS, m_Inner, ORVANE_SCRIPT_FIELD_OFFSET(Outer, m_Inner));
        field(m_Outer, "m_Inners", MONO_TYPE_SZARRAY, m_Inner, ORVANE_SCRIPT_FIELD_OFFSET(Outer, m_Inners), 1);
        // The field's class is a script component, so it is written as a reference and not as a
        // nested object like m_Inner.
        field(m_Outer, "m_Ref", MONO_TYPE_CLASS, m_LifeProbe, ORVANE_SCRIPT_FIELD_OFFSET(Outer, m_Ref));
        field(m_Outer, "m_Flags", MONO_TYPE_SZARRAY, Primitive("Boolean"), ORVANE_SCRIPT_FIELD_OFFSET(Outer, m_Flags),
              1);
        field(m_Outer, "m_Flag", MONO_TYPE_BOOLEAN, Primitive("Boolean"), ORVANE_SCRIPT_FIELD_OFFSET(Outer, m_Flag));
    }

    // The type object a script would pass for typeof, which is the form FromJson expects.
    static MonoObject* TypeOf(MonoClass* klass)
    {
        return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    }
    // Passes the size along with the characters, so a zero character inside the text reaches the
    // call.
    static ICallString Text(const std::string& text)
    {
        ICallString call;
        call.str = scripting_string_new(text.data(), text.size());
        return call;
    }
    // A null result becomes "<null>", which keeps it apart from an empty string, itself a valid
    // outcome for a null object.
    static std::string ToJson(MonoObject* object, bool pretty = false)
    {
        MonoString* text = JsonUtility_CUSTOM_ToJson(object, pretty ? 1 : 0);
        return text != nullptr ? text->text : "<null>";
    }
    // "Class: message" of what the call raised, or "" when it raised nothing.
    static std::string Raised(const std::function<void()>& call)
    {
        // C++ takes the first handler that matches, so the narrower exception classes stand before
        // the wider ones. In another order a null argument could be reported under the name of a
        // base class.
        try
        {
            call();
        }
        catch (const System::ArgumentNullException& exception)
        {
            return "ArgumentNullException: " + exception.GetMessage();
        }
        catch (const System::ArgumentException& exception)
        {
            return "ArgumentException: " + exception.GetMessage();
        }
        catch (const MonoException& exception)
        {
            return "MonoException: " + exception.GetMessage();
        }
        return "";
    }
    // Builds a script List<int>. Its length is kept apart from its array, so the array must be
    // filled and _size set as well.
    ListBase* IntList(std::initializer_list<int> values)
    {
        auto* list = static_cast<ListBase*>(NewObject(mono_orvane_generic_list_class(Primitive("Int32"))));
        list->_items = Array(Primitive("Int32"), int(values.size()));
        int i = 0;
        for (int value : values)
            *reinterpret_cast<int*>(mono_array_addr_with_size(list->_items.Get(), 4, uintptr_t(i++))) = value;
        list->_size = int(values.size());
        return list;
    }
    // The 8 is the size of an object reference on a 64-bit runtime. The index must lie within the
    // array.
    static Inner* InnerAt(MonoArray* array, int index)
    {
        return *reinterpret_cast<Inner**>(mono_array_addr_with_size(array, 8, uintptr_t(index)));
    }

    MonoClass* m_Sample = nullptr;
    MonoClass* m_Empty = nullptr;
    MonoClass* m_WithDefault = nullptr;
    MonoClass* m_Abstract = nullptr;
    MonoClass* m_Inner = nullptr;
    MonoClass* m_Outer = nullptr;
};

TEST_F(JsonUtilityTest, FieldsAreWrittenInOrderCompactAndPretty)
{
    auto* sample = New<Sample>(m_Sample);
    sample->c = String("x");
    sample->l = IntList({4, 5});
    // The vector is a nested object and the list a plain array: neither the list's own fields nor
    // its class name show up in the text.
    EXPECT_EQ(ToJson(sample), "{\"a\":1,\"b\":0.5,\"c\":\"x\",\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"l\":[4,5]}");
    EXPECT_EQ(ToJson(sample, true), "{\n"
                                    "    \"a\": 1,\n"
                                    "    \"b\": 0.5,\n"
                                    "    \"c\": \"x\",\n"
                                    "    \"v\": {\n"
                                    "        \"x\": 1.0,\n"
                                    "        \"y\": 2.0,\n"
                                    "        \"z\": 3.0\n"
                                    "    },\n"
                                    "    \"l\": [\n"
                                    "        4,\n"
                                    "        5\n"
                                    "    ]\n"
                                    "}");
    // A null string and a null list.
    auto* fresh = New<Sample>(m_Sample);
    EXPECT_EQ(ToJson(fresh), "{\"a\":1,\"b\":0.5,\"c\":\"\",\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"l\":[]}");
}

TEST_F(JsonUtilityTest, TextReadsBackIntoANewObject)
{
    // Several members come in another kind than their field: b as text, c as a number, v as an
    // array filled in order. The member that no field matches is skipped without an error.
    MonoObject* read = JsonUtility_CUSTOM_FromJson(
        Text("{\"a\":-4,\"b\":\"0.25\",\"c\":7,\"v\":[9,8,7],\"l\":[1,2,3],\"unknown\":{}}"), TypeOf(m_Sample));
    ASSERT_NE(read, nullptr);
    auto* sample = static_cast<Sample*>(read);
    EXPECT_EQ(sample->a, -4);
    EXPECT_EQ(sample->b, 0.25f);
    EXPECT_EQ(sample->c->text, "7");
    EXPECT_EQ(sample->v.x, 9.0f);
    EXPECT_EQ(sample->v.z, 7.0f);
    ASSERT_NE(sample->l.Get(), nullptr);
    ASSERT_EQ(sample->l->_size, 3);
    // Index 2 is the third element, so this also shows that the elements were stored in order.
    EXPECT_EQ(*reinterpret_cast<int*>(mono_array_addr_with_size(sample->l->_items.Get(), 4, 2)), 3);
}

// Holds the message without its class name, as every case here raises an ArgumentException and the
// loop adds the prefix.
struct OutcomeCase
{
    const char* text;
    const char* raised;
};

TEST_F(JsonUtilityTest, ArgumentAndTextOutcomes)
{
    // A null object gives empty text, whereas an object without fields gives {}, in both forms.
    EXPECT_EQ(ToJson(nullptr), "");
    EXPECT_EQ(ToJson(New<Empty>(m_Empty)), "{}");
    EXPECT_EQ(ToJson(New<Empty>(m_Empty), true), "{}");

    // Empty or missing text is settled before the type is looked at: the result is null and the
    // null type raises nothing. With real text the same null type is an error, and overwriting
    // follows the same order.
    EXPECT_EQ(JsonUtility_CUSTOM_FromJson(Text(""), nullptr), nullptr);
    EXPECT_EQ(JsonUtility_CUSTOM_FromJson(ICallString{}, nullptr), nullptr);
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJson(Text("{}"), nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: type");
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJsonOverwrite(Text("{}"), nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: objectToOverwrite");
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJsonOverwrite(Text(""), nullptr); }), "");

    // The first three texts are valid JSON, but their root is not an object. The others fail in
    // the parser, whose message is passed on after a fixed prefix. 1e999 is well formed yet lies
    // far beyond the largest double, about 1.8e308.
    const OutcomeCase cases[] = {
        {"[]", "JSON must represent an object type."},
        {"5", "JSON must represent an object type."},
        {"null", "JSON must represent an object type."},
        {"{", "JSON parse error: Missing a name for object member."},
        {"{} x", "JSON parse error: The document root must not follow by other values."},
        {"   ", "JSON parse error: The document is empty."},
        {"{\"a\":}", "JSON parse error: Invalid value."},
        {"{\"a\" 1}", "JSON parse error: Missing a colon after a name of object member."},
        {"{\"a\":1 \"b\"}", "JSON parse error: Missing a comma or '}' after an object member."},
        {"{\"a\":\"\\x\"}", "JSON parse error: Invalid escape character in string."},
        {"{\"a\":\"", "JSON parse error: Missing a closing quotation mark in string."},
        {"{\"a\":1e999}", "JSON parse error: Number too big to be stored in double."},
        {"{\"a\":[1 2]}", "JSON parse error: Missing a comma or ']' after an array element."},
        {"{\"a\":\"\\u00g0\"}", "JSON parse error: Incorrect hex digit after \\u escape in string."},
        {"{\"a\":1.}", "JSON parse error: Miss fraction part in number."},
    };
    for (const OutcomeCase& c : cases)
    {
        std::string expected = std::string("ArgumentException: ") + c.raised;
        EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJson(Text(c.text), TypeOf(m_WithDefault)); }), expected)
            << c.text;
        auto* target = New<WithDefault>(m_WithDefault);
        // The 3 differs from the constructor's 0, so the check after the failed call shows that
        // the target was neither changed nor reset.
        target->m_Other = 3;
        EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJsonOverwrite(Text(c.text), target); }), expected) << c.text;
        EXPECT_EQ(target->m_Other, 3);
    }
    // Text after a zero character is not seen.
    EXPECT_NE(JsonUtility_CUSTOM_FromJson(Text(std::string("{}\0garbage", 10)), TypeOf(m_WithDefault)), nullptr);
}

TEST_F(JsonUtilityTest, DeepNestingIsReadWhereverItStands)
{
    // A closed nest of 100000 arrays is a single JSON value, so it can stand wherever a value can.
    const std::string nest = std::string(100000, '[') + std::string(100000, ']');
    // The nest is placed in a member no field matches, as an array element and in place of a
    // nested object. m_Flag comes last, so finding it true shows that the reader got past all
    // three.
    auto* read = static_cast<Outer*>(JsonUtility_CUSTOM_FromJson(
        Text("{\"unknown\":" + nest + ",\"m_Inners\":[" + nest + "],\"m_Inner\":" + nest + ",\"m_Flag\":true}"),
        TypeOf(m_Outer)));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_Flag);
    // The whole nest counts as one element, so the array gets one object.
    ASSERT_EQ(mono_array_length(read->m_Inners.Get()), 1u);
    EXPECT_EQ(InnerAt(read->m_Inners.Get(), 0)->m_Value, 0);
}

TEST_F(JsonUtilityTest, ConstructorValuesStayForMissingMembers)
{
    // The object is made by its constructor before the text is applied, which is where the 5 comes
    // from.
    auto* read = static_cast<WithDefault*>(JsonUtility_CUSTOM_FromJson(Text("{\"m_Other\":2}"), TypeOf(m_WithDefault)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Five, 5);
    EXPECT_EQ(read->m_Other, 2);
    auto* target = New<WithDefault>(m_WithDefault);
    // When overwriting, a missing member keeps what the object holds at that moment: 9, not the
    // constructor's 5.
    target->m_Five = 9;
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Other\":2}"), target);
    EXPECT_EQ(target->m_Five, 9);
    EXPECT_EQ(target->m_Other, 2);
}

TEST_F(JsonUtilityTest, AbstractAndEngineTypesAreRefused)
{
    // The type is refused although the text is an empty object, so the check does not depend on
    // what the members are.
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJson(Text("{}"), TypeOf(m_Abstract)); }),
              "ArgumentException: Cannot deserialize JSON to new instances of type 'Shape.'");
    // AllFields is a component class. Other tests attach it to a GameObject, and such an object
    // can't be made from JSON alone.
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJson(Text("{}"), TypeOf(m_AllFields)); }),
              "ArgumentException: Cannot deserialize JSON to new instances of type 'AllFields.'");
    Orvane::GameObject& go = MakeObject("plain");
    // The script object that stands for a native GameObject. It can be neither written nor
    // overwritten, and each direction has its own message.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&go);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Raised([&] { ToJson(wrapper); }), "ArgumentException: JsonUtility.ToJson does not support engine types.");
    EXPECT_EQ(Raised([&] { JsonUtility_CUSTOM_FromJsonOverwrite(Text("{}"), wrapper); }),
              "ArgumentException: Engine types cannot be overwritten from JSON outside of the Editor.");
}

TEST_F(JsonUtilityTest, ScriptComponentIsWrittenAndOverwrittenInItsScriptFieldsOnly)
{
    MonoBehaviour& behaviour = Attach(MakeObject("holder"), m_AllFields);
    // The script instance behind the component. The test sets its fields directly and passes it to
    // the calls as a script would.
    auto& fields = Script<AllFields>(behaviour);
    fields.m_Int = 3;
    fields.m_Char = 'A';
    fields.m_Private = 11;
    const std::string text = ToJson(&fields);
    EXPECT_NE(text.find("\"m_Int\":3"), std::string::npos) << text;
    // A char is written as its code, so 'A' becomes 65.
    EXPECT_NE(text.find("\"m_Char\":65"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_Bool\":false"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_Names\":[]"), std::string::npos) << text;
    // Neither the private script field nor the component's native enabled state belongs in the
    // text.
    EXPECT_EQ(text.find("m_Private"), std::string::npos) << text;
    EXPECT_EQ(text.find("m_Enabled"), std::string::npos) << text;
    // One call to ToJson runs the callback once.
    EXPECT_EQ(fields.before, 1);

    // Mixes script fields with names the object must not accept: a private field, the enabled
    // state and the object's name. The colour is given in part, through r and a.
    JsonUtility_CUSTOM_FromJsonOverwrite(
        Text("{\"m_Int\":5,\"m_Private\":1,\"m_Enabled\":false,\"m_Name\":\"other\",\"m_Tint32\":{\"r\":1,\"a\":2}}"),
        &fields);
    EXPECT_EQ(fields.m_Int, 5);
    EXPECT_EQ(fields.m_Private, 11);
    EXPECT_EQ(fields.m_Tint32.r, 1);
    EXPECT_EQ(fields.m_Tint32.a, 2);
    // The text says false and "other", yet the native component and its GameObject are unchanged.
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_STREQ(behaviour.GetGameObjectPtr()->GetName(), "holder");
    EXPECT_EQ(fields.after, 1);

    // What one component writes, another reads back to the same text.
    MonoBehaviour& copy = Attach(MakeObject("copy"), m_AllFields);
    // Compares texts instead of fields, so whatever is written must also be readable into an equal
    // value.
    JsonUtility_CUSTOM_FromJsonOverwrite(Text(ToJson(&fields)), &Script<AllFields>(copy));
    EXPECT_EQ(ToJson(&Script<AllFields>(copy)), ToJson(&fields));
}

TEST_F(JsonUtilityTest, NativeDescribedValueIsReadIntoAFreshValue)
{
    MonoBehaviour& behaviour = Attach(MakeObject("holder"), m_AllFields);
    auto& fields = Script<AllFields>(behaviour);
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Offset\":{\"m_Left\":3,\"m_Right\":9}}"), &fields);
    ASSERT_NE(fields.m_Offset.Get(), nullptr);
    // Kept to show later that the second read fills this very object and doesn't replace it.
    ScriptingRectOffset* wrapper = fields.m_Offset.Get();
    EXPECT_EQ(wrapper->m_Native.m_Right, 9);
    EXPECT_NE(ToJson(&fields).find("\"m_Offset\":{\"m_Left\":3,\"m_Right\":9,\"m_Top\":0,\"m_Bottom\":0}"),
              std::string::npos);
    // Members the text lacks start from the native default, not from the value there before;
    // the wrapper object itself is kept.
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Offset\":{\"m_Left\":4}}"), &fields);
    EXPECT_EQ(fields.m_Offset.Get(), wrapper);
    EXPECT_EQ(wrapper->m_Native.m_Left, 4);
    EXPECT_EQ(wrapper->m_Native.m_Right, 0);
}

TEST_F(JsonUtilityTest, CallbacksRunOncePerObjectLevelAndNestedObjectsRoundTrip)
{
    // m_Inner is left null on purpose, to see what writing does with an empty nested object.
    auto* outer = New<Outer>(m_Outer);
    outer->m_Inners = Array(m_Inner, 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* inner = New<Inner>(m_Inner);
        inner->m_Value = 10 + i;
        // Stores the reference through the write barrier, so the garbage collector learns that the
        // array now points to the new object.
        mono_gc_wbarrier_set_arrayref(outer->m_Inners.Get(), mono_array_addr_with_size(outer->m_Inners.Get(), 8, i),
                                      inner);
    }
    outer->m_Flags = Array(Primitive("Boolean"), 2);
    *reinterpret_cast<uint8_t*>(mono_array_addr_with_size(outer->m_Flags.Get(), 1, 0)) = 1;
    outer->m_Flag = true;
    // The text is taken once and kept, since each further ToJson would raise the callback counts
    // checked below.
    const std::string text = ToJson(outer);
    // The null nested object was made by its constructor and stays stored.
    ASSERT_NE(outer->m_Inner.Get(), nullptr);
    // The elements of a bool array are written as 1 and 0, while a single bool field is written as
    // true or false. A null reference is an object with both IDs at 0.
    EXPECT_EQ(text, "{\"m_Inner\":{\"m_Value\":0},\"m_Inners\":[{\"m_Value\":10},{\"m_Value\":11}],"
                    "\"m_Ref\":{\"m_FileID\":0,\"m_PathID\":0},\"m_Flags\":[1,0],\"m_Flag\":true}");
    EXPECT_EQ(outer->before, 1);
    // The object made while writing gets its callback as well, and each array element gets exactly
    // one.
    EXPECT_EQ(outer->m_Inner->before, 1);
    EXPECT_EQ(InnerAt(outer->m_Inners.Get(), 0)->before, 1);
    EXPECT_EQ(InnerAt(outer->m_Inners.Get(), 1)->before, 1);
    // Writing doesn't run the callback meant for the end of a read.
    EXPECT_EQ(outer->after, 0);

    // The element in the middle is an empty object, so its value must come from the constructor.
    auto* read = static_cast<Outer*>(JsonUtility_CUSTOM_FromJson(
        Text("{\"m_Inner\":{\"m_Value\":4},\"m_Inners\":[{\"m_Value\":1},{},{\"m_Value\":3}],\"m_Flags\":[true,1]}"),
        TypeOf(m_Outer)));
    ASSERT_NE(read, nullptr);
    // Reading counts the other way round: one call after, none before, for the outer object as for
    // the nested ones.
    EXPECT_EQ(read->after, 1);
    EXPECT_EQ(read->before, 0);
    EXPECT_EQ(read->m_Inner->m_Value, 4);
    EXPECT_EQ(read->m_Inner->after, 1);
    ASSERT_EQ(mono_array_length(read->m_Inners.Get()), 3u);
    EXPECT_EQ(InnerAt(read->m_Inners.Get(), 0)->m_Value, 1);
    EXPECT_EQ(InnerAt(read->m_Inners.Get(), 1)->m_Value, 0);
    EXPECT_EQ(InnerAt(read->m_Inners.Get(), 2)->m_Value, 3);
    // The element read from {} gets its callback too, even though no member of it was stored.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(InnerAt(read->m_Inners.Get(), i)->after, 1);
    // true is not a number: an element of a bool array reads it as 0.
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(mono_array_addr_with_size(read->m_Flags.Get(), 1, 0)), 0);
    // The number 1 is stored, so the 0 before it comes from the kind of the element and not from
    // its place.
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(mono_array_addr_with_size(read->m_Flags.Get(), 1, 1)), 1);
}

TEST_F(JsonUtilityTest, ArrayOfObjectsKeepsItsArrayForAMissingMemberAndLogsForTheWrongKind)
{
    auto* outer = New<Outer>(m_Outer);
    // Kept to compare identity: the checks below ask whether the field still holds this same
    // array, not just an equal one.
    MonoArray* original = Array(m_Inner, 1);
    outer->m_Inners = original;
    // The text doesn't mention m_Inners, so the array stays. The number 1 sets the flag, as a
    // single bool field accepts numbers.
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Flag\":1}"), outer);
    EXPECT_EQ(outer->m_Inners.Get(), original);
    EXPECT_TRUE(outer->m_Flag);
    {
        // The block limits the capture to this one call, so the message can't come from another
        // read.
        CapturedLog log;
        JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Inners\":5}"), outer);
        EXPECT_TRUE(log.Contains("Unexpected node type."));
    }
    EXPECT_EQ(outer->m_Inners.Get(), original);
    // Same length: the array object is reused; null: a new empty one.
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Inners\":[{\"m_Value\":6}]}"), outer);
    EXPECT_EQ(outer->m_Inners.Get(), original);
    // The value is read through the old pointer, which shows that the reused array was filled.
    EXPECT_EQ(InnerAt(original, 0)->m_Value, 6);
    JsonUtility_CUSTOM_FromJsonOverwrite(Text("{\"m_Inners\":null}"), outer);
    // Null leaves an empty array in the field and not a null reference, which differs from both a
    // missing member and one of the wrong kind.
    ASSERT_NE(outer->m_Inners.Get(), nullptr);
    EXPECT_EQ(mono_array_length(outer->m_Inners.Get()), 0u);
}

TEST_F(JsonUtilityTest, ReferenceIsWrittenAsItsInstanceIDAndReadBack)
{
    MonoBehaviour& target = Attach(MakeObject("target"), m_LifeProbe);
    auto* outer = New<Outer>(m_Outer);
    // The field holds the component's script object. In the text it turns into the instance ID of
    // the native component.
    outer->m_Ref = Scripting::ScriptingWrapperFor(&target);
    const std::string text = ToJson(outer);
    // For an object in memory the instance ID goes into m_FileID, and m_PathID stays 0.
    const std::string expected =
        "\"m_Ref\":{\"m_FileID\":" + std::to_string(target.GetInstanceID()) + ",\"m_PathID\":0}";
    EXPECT_NE(text.find(expected), std::string::npos) << text;

    auto* read = static_cast<Outer*>(JsonUtility_CUSTOM_FromJson(Text(text), TypeOf(m_Outer)));
    ASSERT_NE(read, nullptr);
    // Resolving the ID gives back the same script object and not a copy of the component.
    EXPECT_EQ(read->m_Ref.Get(), outer->m_Ref.Get());
    // No "m_FileID", 0 or null: no object.
    for (const char* member : {"{}", "{\"m_FileID\":0,\"m_PathID\":0}", "null"})
    {
        // Put back in each round; otherwise the later cases would start from null and prove
        // nothing.
        read->m_Ref = outer->m_Ref;
        JsonUtility_CUSTOM_FromJsonOverwrite(Text(std::string("{\"m_Ref\":") + member + "}"), read);
        EXPECT_EQ(read->m_Ref.Get(), nullptr) << member;
    }
}

TEST_F(JsonUtilityTest, ModuleRegistersTheCacheBuildersWhileInitialized)
{
    // Builds a new cache for Sample on each call, so the answer reflects the builders registered
    // at that moment. It gives back whether both JSON entries exist and how many commands the
    // write entry has.
    auto jsonEntries = [&]
    {
        bool reported = false;
        CachedSerializationData* data = BuildSerializationCacheFor(m_Sample, reported);
        const bool read = data->Get({kTransferKindJSONRead, 0}) != nullptr;
        const bool write = data->Get({kTransferKindJSONWrite, 0}) != nullptr;
        // The size is taken before the cache is deleted, and read as 0 when there is no entry, so
        // the lookup's null is not followed.
        const size_t writeCommands = write ? data->Get({kTransferKindJSONWrite, 0})->size() : 0;
        DeleteCachedSerializationData(data);
        return std::make_pair(read && write, writeCommands);
    };
    // Cleaning up first gives a known start without builders, whatever state the module was in.
    CleanupModule_JSONSerialize();
    EXPECT_FALSE(jsonEntries().first);
    InitializeModule_JSONSerialize();
    EXPECT_TRUE(jsonEntries().first);
    // One command for each of Sample's five fields.
    EXPECT_EQ(jsonEntries().second, 5u);
    CleanupModule_JSONSerialize();
    EXPECT_FALSE(jsonEntries().first);
}

// Scripts reach the natives by name; the text crosses as the script's string.
TEST_F(JsonUtilityTest, TheNativesScriptsFindByNameTakeScriptStrings)
{
    // Registration must come before the lookups, which find a native by its full name.
    Register_OrvaneEngine_JsonUtility_ToJson();
    Register_OrvaneEngine_JsonUtility_FromJson();
    Register_OrvaneEngine_JsonUtility_FromJsonOverwrite();
    // The signature is spelled out by hand and must agree with the registered function: strings
    // cross as script strings, and the pretty flag as a byte.
    auto* toJson = LookupInternalCall<MonoString*(MonoObject*, unsigned char)>("OrvaneEngine.JsonUtility::ToJson");
    auto* fromJson = LookupInternalCall<MonoObject*(MonoString*, MonoObject*)>("OrvaneEngine.JsonUtility::FromJson");
    auto* overwrite = LookupInternalCall<void(MonoString*, MonoObject*)>("OrvaneEngine.JsonUtility::FromJsonOverwrite");
    // Stops the test here if a name was not found, since the pointers are called next.
    ASSERT_TRUE(toJson && fromJson && overwrite);

    // Held in a ScriptRef for as long as the test still uses the string.
    const ScriptRef<MonoString> text(scripting_string_new("{\"a\":5}"));
    MonoObject* read = fromJson(text.Get(), TypeOf(m_Sample));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<Sample*>(read)->a, 5);
    // A null script string counts as empty text: no object and no exception.
    EXPECT_EQ(fromJson(nullptr, TypeOf(m_Sample)), nullptr);
    const ScriptRef<MonoString> change(scripting_string_new("{\"a\":6}"));
    overwrite(change.Get(), read);
    EXPECT_EQ(static_cast<Sample*>(read)->a, 6);
    // Overwriting from a null string is no error and changes nothing, so a stays at 6.
    overwrite(nullptr, read);
    EXPECT_EQ(static_cast<Sample*>(read)->a, 6);
    const ScriptRef<MonoString> written(toJson(read, 0));
    ASSERT_NE(written.Get(), nullptr);
    // Just the beginning is compared. The object's other fields follow with the values its
    // constructor gave them.
    EXPECT_EQ(written->text.rfind("{\"a\":6,", 0), 0u) << written->text;
}
} // namespace
