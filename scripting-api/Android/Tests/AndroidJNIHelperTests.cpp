#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AndroidJNIHelperTests
{
using OrvaneEngine::AndroidJavaClass;
using OrvaneEngine::AndroidJavaObject;
using OrvaneEngine::AndroidJNIHelper;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A script class derived from the object handle: packed by its raw object, refused a signature.
class DerivedJavaObject : public AndroidJavaObject
{
public:
    using AndroidJavaObject::AndroidJavaObject;
};

class AndroidJNIHelperTest : public AndroidBridgeTesting::AndroidBridgeTest
{
protected:
    static MonoClass* System(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }
    template<class T>
    static MonoObject* Box(const char* name, T value)
    {
        return mono_value_box(mono_domain_get(), System(name), &value);
    }
    static MonoObject* TypeOf(MonoClass* klass)
    {
        return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    }
    static MonoArray* Ints(std::vector<int32_t> values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), System("Int32"), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            *reinterpret_cast<int32_t*>(mono_array_addr_with_size(array, 4, i)) = values[i];
        return array;
    }
};

TEST_F(AndroidJNIHelperTest, SignaturesOfValuesAndTypes)
{
    const uintptr_t lengths[] = {2, 2};
    MonoArray* square =
        mono_array_new_full(mono_domain_get(), mono_array_class_get(System("Int32"), 2), lengths, nullptr);
    struct Case
    {
        const char* name;
        MonoObject* value;
        std::string signature;
    };
    const Case cases[] = {
        {"null", nullptr, "Ljava/lang/Object;"},
        {"object type", TypeOf(OrvaneEngine::EngineClass("AndroidJavaObject")), "Ljava/lang/Object;"},
        {"int", Box<int32_t>("Int32", 5), "I"},
        {"bool", mono_orvane_box_boolean(true), "Z"},
        {"long type", TypeOf(System("Int64")), "J"},
        {"char", Box<uint16_t>("Char", 'x'), "C"},
        {"string", reinterpret_cast<MonoObject*>(mono_string_new_wrapper("a")), "Ljava/lang/String;"},
        {"int array", Ints({1, 2}), "[I"},
        {"int array type", TypeOf(mono_array_class_get(System("Int32"), 1)), "[I"},
        {"signed byte", Box<int8_t>("SByte", -1), ""},
        {"unsigned", Box<uint32_t>("UInt32", 1u), ""},
    };
    std::vector<MonoObject*> all;
    std::string joined = "(";
    for (const Case& c : cases)
    {
        EXPECT_EQ(AndroidJNIHelper::GetSignature(c.value), c.signature) << c.name;
        all.push_back(c.value);
        joined += c.signature;
    }
    EXPECT_EQ(AndroidJNIHelper::GetSignature(all), joined + ")V") << "a call's arguments, each as alone";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::GetSignature(square); }),
              "Exception: JNI: System.Array in n dimensions is not allowed");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::GetSignature(TypeOf(System("Object"))); }),
              "Exception: JNI: Unknown signature for type 'System.Object' (obj = System.Type) equal");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{}), "()V");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{}, System("Int32")), "()I");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{Box<int32_t>("Int32", 1), nullptr},
                                             mono_orvane_defaults().stringClass),
              "(ILjava/lang/Object;)Ljava/lang/String;");
}

TEST_F(AndroidJNIHelperTest, HandlesAreSignedExactlyAndPackedByTheirReferences)
{
    FakeJNI fake;
    const JNIRef local = fake.NewObjectOf("demo/Thing");
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(local);
    ScriptRef<DerivedJavaObject> derived = Scripting::New<DerivedJavaObject>(local);
    ScriptRef<AndroidJavaClass> klass = Scripting::New<AndroidJavaClass>(object->GetRawClass());
    EXPECT_EQ(AndroidJNIHelper::GetSignature(klass.Get()), "Ljava/lang/Class;");
    fake.objectAnswerClass = "java/lang/Class";
    fake.stringAnswer = "demo.Thing";
    EXPECT_EQ(AndroidJNIHelper::GetSignature(object.Get()), "Ldemo.Thing;") << "the reported name, wrapped";
    fake.objectAnswerClass.clear();
    fake.stringAnswer.reset();
    EXPECT_NE(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::GetSignature(derived.Get()); }).find(") instance"),
              std::string::npos);
    const OrvaneEngine::JValueArray args =
        AndroidJNIHelper::CreateJNIArgArray({derived.Get(), klass.Get(), object.Get()});
    EXPECT_EQ(args[0].l, derived->GetRawObject());
    EXPECT_EQ(args[1].l, klass->GetRawClass()) << "a class handle packs its class";
    EXPECT_EQ(args[2].l, object->GetRawObject());
    AndroidJNIHelper::DeleteJNIArgArray({derived.Get(), klass.Get(), object.Get()}, args);
    for (AndroidJavaObject* handle :
         {object.Get(), static_cast<AndroidJavaObject*>(derived.Get()), static_cast<AndroidJavaObject*>(klass.Get())})
    {
        handle->Dispose();
        handle->Dispose();
    }
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->GetRawObject(); }),
              "ObjectDisposedException: AndroidJavaObject was disposed.");
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
    EXPECT_EQ(fake.LiveReferences(), 0) << "each handle released once";
}

TEST_F(AndroidJNIHelperTest, ArgumentArraysAndWhatTheirReleaseDeletes)
{
    FakeJNI fake;
    const std::vector<MonoObject*> values = {
        nullptr,
        Box<int32_t>("Int32", -7),
        mono_orvane_box_boolean(true),
        Box<double>("Double", 2.5),
        Box<uint16_t>("Char", 'q'),
        Box<int8_t>("SByte", 3),
        reinterpret_cast<MonoObject*>(mono_string_new_wrapper("text")),
        Ints({4, 5}),
    };
    const OrvaneEngine::JValueArray args = AndroidJNIHelper::CreateJNIArgArray(values);
    ASSERT_EQ(args.size(), values.size());
    EXPECT_EQ(args[0].l, 0);
    EXPECT_EQ(args[1].i, -7);
    EXPECT_TRUE(args[2].z);
    EXPECT_DOUBLE_EQ(args[3].d, 2.5);
    EXPECT_EQ(args[4].c, 'q');
    EXPECT_EQ(args[5].j, 0) << "an unhandled primitive stays zero";
    EXPECT_EQ(fake.Describe(args[6].l), "text");
    EXPECT_EQ(fake.Describe(args[7].l), "[I");
    EXPECT_EQ(fake.LiveReferences(), 2);
    AndroidJNIHelper::DeleteJNIArgArray(values, args);
    EXPECT_EQ(fake.LiveReferences(), 0);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray({TypeOf(System("Int32"))}); }),
              "Exception: JNI: Unknown argument type 'System.Type'");
}

TEST_F(AndroidJNIHelperTest, APackingThatRaisesPartWayKeepsTheStringsItMade)
{
    FakeJNI fake;
    const std::vector<MonoObject*> values = {
        reinterpret_cast<MonoObject*>(mono_string_new_wrapper("first")),
        TypeOf(System("Int32")),
    };
    // By design the string made before the error is not released; nothing of the script
    // side leaks either (the leak checker runs at exit).
    EXPECT_NE(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray(values); }), "");
    EXPECT_EQ(fake.LiveLocalReferences(), 1);
    fake.raiseOn.insert("NewStringUTF");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray({values[0]}); }),
              "Exception: raw call NewStringUTF failed");
    EXPECT_EQ(fake.LiveLocalReferences(), 1);
}

TEST_F(AndroidJNIHelperTest, ObjectArraysPassTheirCommonElementClass)
{
    FakeJNI fake;
    const JNIRef a = fake.NewObjectOf("demo/A");
    const JNIRef b = fake.NewObjectOf("demo/B");
    ScriptRef<AndroidJavaObject> first = Scripting::New<AndroidJavaObject>(a);
    ScriptRef<AndroidJavaObject> second = Scripting::New<AndroidJavaObject>(a);
    ScriptRef<AndroidJavaObject> other = Scripting::New<AndroidJavaObject>(b);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(a);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(b);
    struct Case
    {
        std::vector<AndroidJavaObject*> elements;
        std::string elementClass;
    };
    const Case cases[] = {
        // The raw class references are compared: one handle twice is one class, two handles of
        // the same class hold two references, as two global references on a device do.
        {{first.Get(), nullptr, first.Get()}, "demo/A"},
        {{first.Get(), second.Get()}, "java/lang/Object"},
        {{first.Get(), other.Get()}, "java/lang/Object"},
        {{nullptr, nullptr}, ""},
    };
    fake.DefineClass("java/lang/Object");
    for (const Case& c : cases)
    {
        MonoArray* array =
            mono_array_new(mono_domain_get(), OrvaneEngine::EngineClass("AndroidJavaObject"), c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i)
            mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(void*), i), c.elements[i]);
        const JNIRef converted = AndroidJNIHelper::ConvertToJNIArray(array);
        EXPECT_EQ(fake.lastElementClass, c.elementClass);
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(converted);
    }
    first->Dispose();
    second->Dispose();
    other->Dispose();
    EXPECT_EQ(fake.LiveReferences(), 0);
}

TEST_F(AndroidJNIHelperTest, WithoutJavaLookupsAreZeroAndConversionsNullOrEmpty)
{
    EXPECT_EQ(AndroidJNIHelper::GetMethodID(0, "run", "()V"), 0);
    EXPECT_EQ(AndroidJNIHelper::GetConstructorID(0), 0);
    EXPECT_EQ(AndroidJNIHelper::GetFieldID(0, "x", "I", true), 0);
    EXPECT_EQ(AndroidJNIHelper::ConvertToJNIArray(Ints({1})), 0);
    EXPECT_EQ(AndroidJNIHelper::ConvertFromJNIArray(System("Int32"), 0), nullptr);
    MonoArray* strings = AndroidJNIHelper::ConvertFromJNIArray(mono_orvane_defaults().stringClass, 0);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(mono_array_length(strings), 0u);
    EXPECT_FALSE(AndroidJNIHelper::get_debug());
}
} // namespace AndroidJNIHelperTests
