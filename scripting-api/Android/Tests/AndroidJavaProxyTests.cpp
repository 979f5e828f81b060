/*
 * Tests how a script proxy answers calls arriving from Java, with and without a Java side behind
 * them. Two proxy classes defined here are registered with the managed runtime, so that Invoke can
 * look up their bindings by name and argument types; one has bindings, the other overrides Invoke
 * itself. The tests without a FakeJNI check lookup and error texts, while those that install one
 * also check boxing, unboxing and the release of references. In the latter, script objects live in
 * an inner block that must close before the garbage collection and the final count of local
 * references.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaException.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AndroidJavaProxyTests
{
using OrvaneEngine::AndroidJavaClass;
using OrvaneEngine::AndroidJavaObject;
using OrvaneEngine::AndroidJavaProxy;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A script proxy with public, private, static and failing methods, recording what ran.
class DemoProxy : public AndroidJavaProxy
{
public:
    explicit DemoProxy(ScriptRef<AndroidJavaClass> javaInterface) : AndroidJavaProxy(std::move(javaInterface)) {}
    DemoProxy() = default;

    int32_t add(int32_t a, int32_t b)
    {
        ran.push_back("add");
        return a + b;
    }
    // The parameter is a Java handle type, so a null argument, which carries no type of its own,
    // still matches this method. The recorded text shows whether the null reached the body.
    void touch(AndroidJavaObject* handle) { ran.push_back(handle == nullptr ? "touch null" : "touch handle"); }
    void text(MonoString*) { ran.push_back("text"); }
    void fail() { throw System::InvalidOperationException("broken on purpose"); }
    // Static, and bound as private below, so a successful call shows that the lookup is limited
    // neither to instance methods nor to public ones.
    static int32_t secret() { return 41; }
    // Returns a null object instead of void, to show that both give the caller an empty handle.
    MonoObject* nothing() { return nullptr; }

    // Names of the bodies that ran, in order. Tests compare the whole list, so an unexpected extra
    // call fails as well as a missing one.
    std::vector<std::string> ran;
};

// Receives the unboxed arguments of calls that arrive as Java handles.
class OverridingProxy : public AndroidJavaProxy
{
public:
    OverridingProxy() = default;
    using AndroidJavaProxy::Invoke;
    // Overriding one overload would hide the base class's others, so the using-declaration above
    // keeps the handle overload callable. A call through that overload unboxes its arguments and
    // ends up here. Returning null stands for a call without a result.
    ScriptRef<AndroidJavaObject> Invoke(const std::string& methodName, const std::vector<MonoObject*>& args) override
    {
        seen = methodName;
        for (MonoObject* argument : args)
            received.push_back(argument);
        return nullptr;
    }
    std::string seen;
    // Held through ScriptRef because the test reads the objects after Invoke has returned and its
    // argument list is gone.
    std::vector<ScriptRef<MonoObject>> received;
};

class AndroidJavaProxyTest : public AndroidBridgeTesting::AndroidBridgeTest
{
protected:
    void SetUp() override
    {
        AndroidBridgeTest::SetUp();
        MonoImage* image = mono_orvane_register_image("ProxyTests.dll");
        // The strings given here are the names that Invoke matches, and the parameter types of the
        // C++ methods supply the signatures seen in the error texts. Two of the methods are marked
        // private on purpose.
        ManagedClassBuilder(image, "Tests", "DemoProxy")
            .Parent(OrvaneEngine::EngineClass("AndroidJavaProxy"))
            .AlsoCppType<DemoProxy>()
            .Method<&DemoProxy::add>("add")
            .Method<&DemoProxy::touch>("touch", METHOD_ATTRIBUTE_PRIVATE)
            .Method<&DemoProxy::text>("text")
            .Method<&DemoProxy::fail>("fail")
            .Method<&DemoProxy::secret>("secret", METHOD_ATTRIBUTE_PRIVATE)
            .Method<&DemoProxy::nothing>("nothing");
        // No methods are bound for this class, so a call to it can be observed only through its
        // override of Invoke.
        ManagedClassBuilder(image, "Tests", "OverridingProxy")
            .Parent(OrvaneEngine::EngineClass("AndroidJavaProxy"))
            .AlsoCppType<OverridingProxy>();
    }
    static MonoObject* Int(int32_t value)
    {
        return mono_value_box(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Int32"), &value);
    }
    static MonoObject* Text(const char* text) { return reinterpret_cast<MonoObject*>(mono_string_new_wrapper(text)); }
};

TEST_F(AndroidJavaProxyTest, MethodsAreFoundByExactNameOverEveryBindingAndRun)
{
    const ScriptRef<DemoProxy> proxy = Scripting::New<DemoProxy>();
    // Without Java the int result's box cannot be made: the lookup and the run happened.
    EXPECT_EQ(ScriptExceptionRaisedBy(
                  [&] {
                      proxy->Invoke("add", std::vector<MonoObject*>{Int(2), Int(3)});
                  }),
              "TargetInvocationException: Tests.DemoProxy.add(System.Int32, System.Int32)");
    // The entry proves that the body ran before the exception: the failure came from turning the
    // result 5 into a Java object, not from finding or calling the method.
    EXPECT_EQ(proxy->ran, std::vector<std::string>{"add"});

    proxy->ran.clear();
    EXPECT_FALSE(proxy->Invoke("touch", std::vector<MonoObject*>{nullptr}));
    EXPECT_FALSE(proxy->Invoke("nothing", std::vector<MonoObject*>{}));
    EXPECT_EQ(proxy->ran, std::vector<std::string>{"touch null"});

    // One failing lookup each: the name, the arguments, and the full error text, which lists the
    // argument types as the lookup saw them.
    struct Case
    {
        const char* name;
        std::vector<MonoObject*> args;
        const char* error;
    };
    const Case cases[] = {
        // The name must match exactly, including case.
        {"Add", {Int(2), Int(3)}, "Exception: No such proxy method: Tests.DemoProxy.Add(System.Int32, System.Int32)"},
        // A null argument stands for a Java handle: a string parameter does not take it.
        {"text", {nullptr}, "Exception: No such proxy method: Tests.DemoProxy.text(OrvaneEngine.AndroidJavaObject)"},
        {"add", {Int(2)}, "Exception: No such proxy method: Tests.DemoProxy.add(System.Int32)"},
        {"add",
         {Text("2"), Int(3)},
         "Exception: No such proxy method: Tests.DemoProxy.add(System.String, System.Int32)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { proxy->Invoke(c.name, c.args); }), c.error) << c.name;
    // Still the single entry from before the loop, so none of the failed lookups ran a method.
    EXPECT_EQ(proxy->ran, std::vector<std::string>{"touch null"});
}

TEST_F(AndroidJavaProxyTest, AScriptMethodsExceptionIsTheInvocationExceptionsInner)
{
    const ScriptRef<DemoProxy> proxy = Scripting::New<DemoProxy>();
    try
    {
        proxy->Invoke("fail", std::vector<MonoObject*>{});
        FAIL() << "no exception";
    }
    catch (const System::Reflection::TargetInvocationException& raised)
    {
        // The outer message is only the signature of the called method; the script's own message
        // stays on the inner exception, which is checked below.
        EXPECT_EQ(raised.GetMessage(), "Tests.DemoProxy.fail()");
        ASSERT_NE(raised.GetInnerException(), nullptr);
        EXPECT_NE(dynamic_cast<System::InvalidOperationException*>(raised.GetInnerException()), nullptr);
        EXPECT_EQ(raised.GetInnerException()->GetMessage(), "broken on purpose");
    }
}

TEST_F(AndroidJavaProxyTest, WithJavaResultsAreBoxedAndHandlesUnboxedForTheOverride)
{
    FakeJNI fake;
    // Set up before any proxy is made. The Integer class is needed for boxing the int results, and
    // demo/Listener serves as the interface that the proxy implements.
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/Integer");
    fake.DefineClass("demo/Listener");
    {
        const JNIRef local = OrvaneEngine::AndroidJNISafe::FindClass("demo/Listener");
        const ScriptRef<DemoProxy> proxy = Scripting::New<DemoProxy>(Scripting::New<AndroidJavaClass>(local));
        // The local reference is dropped while the proxy is still to be used, so the calls below
        // also show that the class object does not depend on it.
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);

        // The script method computes 2 + 3 on unboxed values; the result comes back as a
        // java.lang.Integer object, whose intValue must then give 5.
        const ScriptRef<AndroidJavaObject> sum = proxy->Invoke("add", std::vector<MonoObject*>{Int(2), Int(3)});
        ASSERT_TRUE(sum);
        EXPECT_EQ(fake.Describe(sum->GetRawObject()), "object of java/lang/Integer");
        EXPECT_EQ(sum->Call<int32_t>("intValue", {}), 5);
        // A static non-public method, reached through a call that arrives as Java handles.
        const ScriptRef<AndroidJavaObject> secret =
            proxy->Invoke("secret", std::vector<ScriptRef<AndroidJavaObject>>{});
        ASSERT_TRUE(secret);
        EXPECT_EQ(secret->Call<int32_t>("intValue", {}), 41);

        const ScriptRef<OverridingProxy> overriding = Scripting::New<OverridingProxy>();
        const JNIRef boxed = fake.NewBoxedOf("java/lang/Integer", 12);
        // The handle takes over the local reference of the boxed 12, so the test does not delete
        // it itself. The second argument is an empty handle, to see that null passes through
        // unboxing.
        std::vector<ScriptRef<AndroidJavaObject>> javaArgs{AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(boxed),
                                                           nullptr};
        EXPECT_FALSE(overriding->Invoke("onEvent", javaArgs));
        EXPECT_EQ(overriding->seen, "onEvent");
        // A fatal check, because the elements are indexed right after it.
        ASSERT_EQ(overriding->received.size(), 2u);
        ASSERT_NE(overriding->received[0].Get(), nullptr);
        // The Java Integer must have arrived as a boxed System.Int32: unboxing yields a pointer to
        // its value, read here as 12.
        EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(overriding->received[0].Get())), 12);
        EXPECT_EQ(overriding->received[1].Get(), nullptr);
    }
    // The script objects made above are garbage once the block has closed. Collecting all
    // generations lets their cleanup run before the count, so a reference still alive afterwards
    // is a leak.
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}

TEST_F(AndroidJavaProxyTest, RunnablesAndExceptionsWithoutJava)
{
    // Without Java no interface class is found, so neither kind of proxy can be made by name.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Scripting::New<AndroidJavaProxy>("java.lang.Runnable"); }),
              "Exception: JNI: Init'd AndroidJavaClass with null ptr!");
    // The callback is null here too, yet the error is about the class: the interface lookup fails
    // before the callback matters.
    EXPECT_EQ(ScriptExceptionRaisedBy(
                  [] {
                      Scripting::New<OrvaneEngine::AndroidJavaRunnableProxy>(
                          ScriptRef<OrvaneEngine::AndroidJavaRunnable>());
                  }),
              "Exception: JNI: Init'd AndroidJavaClass with null ptr!");

    // The Java trace comes first, directly followed by the script frames; an empty one adds nothing.
    const OrvaneEngine::AndroidJavaException withTrace("failed", "at demo.Thing.run\n");
    EXPECT_EQ(withTrace.get_StackTrace(), "at demo.Thing.run\n" + withTrace.GetStackTrace());
    const OrvaneEngine::AndroidJavaException withoutTrace("failed", "");
    EXPECT_EQ(withoutTrace.get_StackTrace(), withoutTrace.GetStackTrace());
}

TEST_F(AndroidJavaProxyTest, ARunnableProxyRunsItsCallbackByTheLowerCaseName)
{
    FakeJNI fake;
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/Runnable");
    {
        // Captured by reference in the callback, so it is declared before the proxy and outlives
        // it.
        int runs = 0;
        const ScriptRef<OrvaneEngine::AndroidJavaRunnableProxy> proxy =
            Scripting::New<OrvaneEngine::AndroidJavaRunnableProxy>(
                Scripting::New<OrvaneEngine::AndroidJavaRunnable>([&runs] { ++runs; }));
        EXPECT_EQ(fake.Describe(proxy->GetInterfaceClass()->GetRawClass()), "java/lang/Runnable");
        // A callback has no result, so the returned handle is empty; the counter is what proves
        // that it ran.
        EXPECT_FALSE(proxy->Invoke("run", std::vector<ScriptRef<AndroidJavaObject>>{}));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { proxy->Invoke("Run", std::vector<MonoObject*>{}); }),
                  "Exception: No such proxy method: OrvaneEngine.AndroidJavaRunnableProxy.Run()");

        // A null callback raises the null-reference exception, wrapped as the call's failure.
        const ScriptRef<OrvaneEngine::AndroidJavaRunnableProxy> empty =
            Scripting::New<OrvaneEngine::AndroidJavaRunnableProxy>(ScriptRef<OrvaneEngine::AndroidJavaRunnable>());
        // Called directly, run raises the bare exception. The same call through Invoke below
        // arrives wrapped, with this exception as the inner one.
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { empty->run(); }),
                  "NullReferenceException: Object reference not set to an instance of an object");
        try
        {
            empty->Invoke("run", std::vector<MonoObject*>{});
            // Unlike FAIL, this does not leave the test function, so the collection and the
            // reference count below are still checked.
            ADD_FAILURE() << "no exception";
        }
        catch (const System::Reflection::TargetInvocationException& raised)
        {
            EXPECT_NE(dynamic_cast<System::NullReferenceException*>(raised.GetInnerException()), nullptr);
        }
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}
} // namespace AndroidJavaProxyTests
