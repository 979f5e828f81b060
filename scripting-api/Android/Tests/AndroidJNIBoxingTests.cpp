#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/Android/_AndroidJNIHelper.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace AndroidJNIBoxingTests
{
using OrvaneEngine::_AndroidJNIHelper;
using OrvaneEngine::AndroidJavaClass;
using OrvaneEngine::AndroidJavaObject;
using OrvaneEngine::AndroidJavaProxy;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A proxy Java calls into: "sum" adds, "none" answers nothing.
class SumProxy : public AndroidJavaProxy
{
public:
    explicit SumProxy(ScriptRef<AndroidJavaClass> javaInterface) : AndroidJavaProxy(std::move(javaInterface)) {}
    SumProxy() = default;
    int32_t sum(int32_t a, int32_t b) { return a + b; }
    void none() { ++noneRuns; }
    int noneRuns = 0;
};

class AndroidJNIBoxingTest : public AndroidBridgeTesting::AndroidBridgeTest
{
protected:
    void SetUp() override
    {
        AndroidBridgeTest::SetUp();
        MonoImage* image = mono_orvane_register_image("BoxingTests.dll");
        ManagedClassBuilder(image, "Tests", "SumProxy")
            .Parent(OrvaneEngine::EngineClass("AndroidJavaProxy"))
            .AlsoCppType<SumProxy>()
            .Method<&SumProxy::sum>("sum")
            .Method<&SumProxy::none>("none");
        m_Mode = ManagedClassBuilder(image, "Tests", "Mode").Enum(Corlib("Int32"));
    }
    static MonoClass* Corlib(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }
    template<class T>
    static MonoObject* Boxed(const char* className, T value)
    {
        return mono_value_box(mono_domain_get(), Corlib(className), &value);
    }
    template<class T>
    static MonoArray* ArrayOf(MonoClass* element, const std::vector<T>& values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), element, values.size());
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(mono_array_addr_with_size(array, sizeof(T), i), &values[i], sizeof(T));
        return array;
    }
    MonoClass* m_Mode = nullptr;
};

TEST_F(AndroidJNIBoxingTest, WithoutJavaBoxingFailsAsAHandleOnAZeroReference)
{
    EXPECT_FALSE(_AndroidJNIHelper::Box(nullptr));
    EXPECT_FALSE(_AndroidJNIHelper::Unbox(nullptr));
    EXPECT_FALSE(_AndroidJNIHelper::UnboxArray(nullptr));
    const ScriptRef<SumProxy> proxy = Scripting::New<SumProxy>();
    EXPECT_EQ(OrvaneEngine::AndroidJNIHelper::CreateJavaProxy(proxy.Get()), 0);

    int32_t mode = 1;
    const ScriptRef<OrvaneEngine::AndroidJavaRunnable> runnable =
        Scripting::New<OrvaneEngine::AndroidJavaRunnable>([] {});
    struct Case
    {
        const char* what;
        MonoObject* value;
        const char* error;
    };
    const Case cases[] = {
        {"int", Boxed<int32_t>("Int32", 7), "Exception: JNI: Init'd AndroidJavaClass with null ptr!"},
        {"string", reinterpret_cast<MonoObject*>(mono_string_new_wrapper("hi")),
         "Exception: JNI: Init'd AndroidJavaClass with null ptr!"},
        {"int array", reinterpret_cast<MonoObject*>(ArrayOf<int32_t>(Corlib("Int32"), {1, 2})),
         "Exception: JNI: Init'd AndroidJavaObject with null ptr!"},
        {"proxy", proxy.Get(), "Exception: JNI: Init'd AndroidJavaObject with null ptr!"},
        // The runnable's proxy needs java.lang.Runnable's class first.
        {"runnable", runnable.Get(), "Exception: JNI: Init'd AndroidJavaClass with null ptr!"},
        {"signed byte", Boxed<int8_t>("SByte", -1), "Exception: JNI: Unknown argument type 'System.SByte'"},
        {"unsigned", Boxed<uint32_t>("UInt32", 1), "Exception: JNI: Unknown argument type 'System.UInt32'"},
        {"enum", mono_value_box(mono_domain_get(), m_Mode, &mode),
         "Exception: JNI: Unknown argument type 'Tests.Mode'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { _AndroidJNIHelper::Box(c.value); }), c.error) << c.what;
    // The proxy's signature wraps its interface's zero class reference and fails the same way.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneEngine::AndroidJNIHelper::GetSignature(proxy.Get()); }),
              "Exception: JNI: Init'd AndroidJavaObject with null ptr!");
    // Nothing calls the entry here; called anyway, it finds no method of the empty name.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { _AndroidJNIHelper::InvokeJavaProxyMethod(proxy.Get(), 0, 0); }),
              "Exception: No such proxy method: Tests.SumProxy.()");
}

TEST_F(AndroidJNIBoxingTest, EveryPrimitiveAndStringRoundTripsThroughJava)
{
    FakeJNI fake;
    fake.DefineJavaReflection();
    for (const char* wrapper :
         {"java/lang/Integer", "java/lang/Boolean", "java/lang/Byte", "java/lang/Short", "java/lang/Long",
          "java/lang/Float", "java/lang/Double", "java/lang/Character", "java/lang/String"})
        fake.DefineClass(wrapper);
    {
        const ScriptRef<AndroidJavaObject> handle =
            AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(fake.NewObjectOf("demo/Thing"));
        EXPECT_EQ(_AndroidJNIHelper::Box(handle.Get()), handle);
        // Not a wrapper, string, class or array: the handle itself.
        EXPECT_EQ(_AndroidJNIHelper::Unbox(handle.Get()).Get(), handle.Get());

        struct Case
        {
            MonoObject* value;
            const char* javaClass;
        };
        const Case cases[] = {
            {Boxed<int32_t>("Int32", -123456), "object of java/lang/Integer"},
            {Boxed<bool>("Boolean", true), "object of java/lang/Boolean"},
            {Boxed<uint8_t>("Byte", 200), "object of java/lang/Byte"},
            {Boxed<int16_t>("Int16", -300), "object of java/lang/Short"},
            {Boxed<int64_t>("Int64", int64_t{1} << 40), "object of java/lang/Long"},
            {Boxed<float>("Single", 2.5f), "object of java/lang/Float"},
            {Boxed<double>("Double", -0.125), "object of java/lang/Double"},
            {Boxed<uint16_t>("Char", 0x263A), "object of java/lang/Character"},
        };
        for (const Case& c : cases)
        {
            const ScriptRef<AndroidJavaObject> boxed = _AndroidJNIHelper::Box(c.value);
            ASSERT_TRUE(boxed) << c.javaClass;
            EXPECT_EQ(fake.Describe(boxed->GetRawObject()), c.javaClass);
            const ScriptRef<MonoObject> back = _AndroidJNIHelper::Unbox(boxed.Get());
            ASSERT_TRUE(back) << c.javaClass;
            MonoClass* klass = mono_object_get_class(c.value);
            ASSERT_EQ(mono_object_get_class(back.Get()), klass) << c.javaClass;
            EXPECT_EQ(std::memcmp(mono_object_unbox(back.Get()), mono_object_unbox(c.value),
                                  static_cast<size_t>(mono_class_array_element_size(klass))),
                      0)
                << c.javaClass;
        }
        const ScriptRef<AndroidJavaObject> text =
            _AndroidJNIHelper::Box(reinterpret_cast<MonoObject*>(mono_string_new_wrapper("héllo")));
        const ScriptRef<MonoObject> textBack = _AndroidJNIHelper::Unbox(text.Get());
        auto* string = dynamic_cast<MonoString*>(textBack.Get());
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(string->text, "héllo");
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}

TEST_F(AndroidJNIBoxingTest, ClassObjectsAndArraysRoundTrip)
{
    FakeJNI fake;
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/reflect/Array");
    fake.DefineClass("java/lang/String");
    fake.DefineClass("java/lang/Object");
    fake.DefineClass("demo/Thing");
    {
        const JNIRef local = OrvaneEngine::AndroidJNISafe::FindClass("demo/Thing");
        const ScriptRef<AndroidJavaClass> thing = Scripting::New<AndroidJavaClass>(local);
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
        const ScriptRef<MonoObject> classBack = _AndroidJNIHelper::Unbox(_AndroidJNIHelper::Box(thing.Get()).Get());
        auto* classHandle = dynamic_cast<AndroidJavaClass*>(classBack.Get());
        ASSERT_NE(classHandle, nullptr);
        EXPECT_EQ(fake.Describe(classHandle->GetRawClass()), "demo/Thing");

        const ScriptRef<MonoObject> ints = _AndroidJNIHelper::Unbox(
            _AndroidJNIHelper::Box(reinterpret_cast<MonoObject*>(ArrayOf<int32_t>(Corlib("Int32"), {4, -5, 6}))).Get());
        auto* intArray = dynamic_cast<MonoArray*>(ints.Get());
        ASSERT_NE(intArray, nullptr);
        EXPECT_EQ(mono_object_get_class(intArray), mono_array_class_get(Corlib("Int32"), 1));
        ASSERT_EQ(intArray->length, 3u);
        int32_t values[3];
        std::memcpy(values, mono_array_addr_with_size(intArray, 4, 0), sizeof(values));
        EXPECT_EQ(values[1], -5);
        EXPECT_EQ(values[2], 6);

        MonoArray* strings = mono_array_new(mono_domain_get(), mono_orvane_defaults().stringClass, 2);
        mono_gc_wbarrier_set_arrayref(strings, mono_array_addr_with_size(strings, sizeof(void*), 0),
                                      reinterpret_cast<MonoObject*>(mono_string_new_wrapper("a")));
        const ScriptRef<MonoObject> stringsBack =
            _AndroidJNIHelper::Unbox(_AndroidJNIHelper::Box(reinterpret_cast<MonoObject*>(strings)).Get());
        auto* stringArray = dynamic_cast<MonoArray*>(stringsBack.Get());
        ASSERT_NE(stringArray, nullptr);
        ASSERT_EQ(stringArray->length, 2u);
        auto* first = *reinterpret_cast<MonoString**>(mono_array_addr_with_size(stringArray, sizeof(void*), 0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text, "a");
        // A Java null element stays null.
        EXPECT_EQ(*reinterpret_cast<MonoString**>(mono_array_addr_with_size(stringArray, sizeof(void*), 1)), nullptr);

        const ScriptRef<AndroidJavaObject> object =
            AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(fake.NewObjectOf("demo/Thing"));
        MonoArray* handles = mono_array_new(mono_domain_get(), OrvaneEngine::EngineClass("AndroidJavaObject"), 1);
        mono_gc_wbarrier_set_arrayref(handles, mono_array_addr_with_size(handles, sizeof(void*), 0), object.Get());
        const ScriptRef<MonoObject> handlesBack =
            _AndroidJNIHelper::Unbox(_AndroidJNIHelper::Box(reinterpret_cast<MonoObject*>(handles)).Get());
        auto* handleArray = dynamic_cast<MonoArray*>(handlesBack.Get());
        ASSERT_NE(handleArray, nullptr);
        EXPECT_EQ(mono_object_get_class(handleArray),
                  mono_array_class_get(OrvaneEngine::EngineClass("AndroidJavaObject"), 1));
        auto* element =
            *reinterpret_cast<AndroidJavaObject**>(mono_array_addr_with_size(handleArray, sizeof(void*), 0));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(fake.Describe(element->GetRawObject()), "object of demo/Thing");
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}

TEST_F(AndroidJNIBoxingTest, JavaCallsReachTheProxyAndProxiesArePackedAndReleased)
{
    FakeJNI fake;
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/Integer");
    fake.DefineClass("java/lang/Runnable");
    fake.DefineClass("demo/Listener");
    fake.m_Table.CreateJavaProxy = [](MonoObject*) -> JNIRef
    { return FakeJNI::Current().NewObjectOf("demo/ProxyObject"); };
    {
        const JNIRef local = OrvaneEngine::AndroidJNISafe::FindClass("demo/Listener");
        const ScriptRef<SumProxy> proxy = Scripting::New<SumProxy>(Scripting::New<AndroidJavaClass>(local));
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);

        const JNIRef two = fake.NewBoxedOf("java/lang/Integer", 2);
        const JNIRef three = fake.NewBoxedOf("java/lang/Integer", 3);
        const JNIRef args = OrvaneEngine::AndroidJNISafe::ToObjectArray({two, three}, 0);
        const JNIRef name = OrvaneEngine::AndroidJNISafe::NewStringUTF(std::string("sum"));
        const JNIRef result = _AndroidJNIHelper::InvokeJavaProxyMethod(proxy.Get(), name, args);
        EXPECT_EQ(fake.Describe(result), "object of java/lang/Integer");
        EXPECT_EQ(fake.m_Entities[static_cast<size_t>(fake.EntityOf(result))].numbers, std::vector<int64_t>{5});
        // A zero argument array calls with no arguments; a null result gives zero.
        const JNIRef none = OrvaneEngine::AndroidJNISafe::NewStringUTF(std::string("none"));
        EXPECT_EQ(_AndroidJNIHelper::InvokeJavaProxyMethod(proxy.Get(), none, 0), 0);
        EXPECT_EQ(proxy->noneRuns, 1);
        for (JNIRef reference : {two, three, args, name, result, none})
            OrvaneEngine::AndroidJNISafe::DeleteLocalRef(reference);

        // The signature names the interface; the packing makes a Java object its release deletes.
        EXPECT_EQ(OrvaneEngine::AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{proxy.Get()}),
                  "(Ldemo.Listener;)V");
        const ScriptRef<OrvaneEngine::AndroidJavaRunnable> runnable =
            Scripting::New<OrvaneEngine::AndroidJavaRunnable>([] {});
        const std::vector<MonoObject*> packed{proxy.Get(), runnable.Get()};
        const OrvaneEngine::JValueArray values = OrvaneEngine::AndroidJNIHelper::CreateJNIArgArray(packed);
        EXPECT_EQ(fake.Describe(values[0].l), "object of demo/ProxyObject");
        EXPECT_EQ(fake.Describe(values[1].l), "object of demo/ProxyObject");
        OrvaneEngine::AndroidJNIHelper::DeleteJNIArgArray(packed, values);
        EXPECT_EQ(fake.Describe(_AndroidJNIHelper::Box(proxy.Get())->GetRawObject()), "object of demo/ProxyObject");

        // The managed half of proxy creation hands the handle and the interface to the factory.
        fake.staticObjectResultClass = "demo/ProxyObject";
        const JNIRef made = _AndroidJNIHelper::CreateJavaProxy(7, proxy.Get());
        EXPECT_EQ(fake.Describe(made), "object of demo/ProxyObject");
        ASSERT_EQ(fake.staticObjectArguments.back().size(), 2u);
        EXPECT_EQ(fake.staticObjectArguments.back()[0].i, 7);
        EXPECT_EQ(fake.Describe(fake.staticObjectArguments.back()[1].l), "demo/Listener");
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(made);
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}
} // namespace AndroidJNIBoxingTests
