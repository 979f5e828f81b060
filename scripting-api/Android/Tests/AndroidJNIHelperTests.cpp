/*
 * Turns script values into JNI signatures, argument slots and arrays, converts Java arrays back
 * into handles, and compares each result with a fixed expectation. A FakeJNI on the stack plays
 * the Java side: it is told what to answer, records the calls made and counts live references.
 * Tests that create none see how the same helpers behave without Java. Most tests build boxed
 * values or handles, pass them to AndroidJNIHelper, release what was made and then count
 * references. Handles own references apart from the local ones they were built from, so both have
 * to be let go before a count of 0 can hold.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/Android/_AndroidJNIHelper.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AndroidJNIHelperTests
{
using OrvaneEngine::AndroidJavaClass;
using OrvaneEngine::AndroidJavaObject;
using OrvaneEngine::AndroidJavaProxy;
using OrvaneEngine::AndroidJavaRunnable;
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
    // The class name and T have to agree in size. mono_value_box copies as many bytes as the named
    // class holds, so "Int64" with an int32_t argument would read 4 bytes beyond the value.
    template<class T>
    static MonoObject* Box(const char* name, T value)
    {
        return mono_value_box(mono_domain_get(), System(name), &value);
    }
    // Gives the System.Type object of a class, not an instance of it. GetSignature reads such an
    // object as the type it describes, while CreateJNIArgArray refuses it.
    static MonoObject* TypeOf(MonoClass* klass)
    {
        return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    }
    // Elements are written with a plain store because an int32_t is no managed reference and needs
    // no write barrier. The 4 is the element size in bytes, which mono_array_addr_with_size
    // multiplies by the index.
    static MonoArray* Ints(std::vector<int32_t> values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), System("Int32"), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            *reinterpret_cast<int32_t*>(mono_array_addr_with_size(array, 4, i)) = values[i];
        return array;
    }
};

// Each table row gives the descriptor for one value or type object; the list overload is then held
// to the same rows. Unsupported inputs come in two kinds: some answer an empty string, others
// raise.
TEST_F(AndroidJNIHelperTest, SignaturesOfValuesAndTypes)
{
    // One length for each of the two dimensions, giving a 2 by 2 array. The null lower bounds make
    // both dimensions start at 0.
    const uintptr_t lengths[] = {2, 2};
    MonoArray* square =
        mono_array_new_full(mono_domain_get(), mono_array_class_get(System("Int32"), 2), lengths, nullptr);
    struct Case
    {
        const char* name;
        MonoObject* value;
        std::string signature;
    };
    // A null carries no type, so it is signed as a plain Java object. The signed byte and the
    // unsigned int have no descriptor here and give an empty string without raising, so a caller
    // can't rely on an exception for them.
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
    // The expected list signature is the rows' strings joined in order:
    // "(Ljava/lang/Object;Ljava/lang/Object;IZJCLjava/lang/String;[I[I)V". The last two rows add
    // nothing, so they leave no trace in it.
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
    // System.Object itself is not mapped, unlike a null value or the AndroidJavaObject type. The
    // message names the type asked about first and then, in brackets, the class of the value
    // passed in.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::GetSignature(TypeOf(System("Object"))); }),
              "Exception: JNI: Unknown signature for type 'System.Object' (obj = System.Type) equal");
    // An empty list still gives its brackets, and the result is V when no return class is passed.
    // The second parameter is a class rather than a value, so Int32 changes only the end: "()I".
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{}), "()V");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{}, System("Int32")), "()I");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{Box<int32_t>("Int32", 1), nullptr},
                                             mono_orvane_defaults().stringClass),
              "(ILjava/lang/Object;)Ljava/lang/String;");
}

// Signing depends on the handle's exact type, packing does not: the derived handle is refused by
// the first and accepted by the second. The test also follows who owns which reference up to the
// final count.
TEST_F(AndroidJNIHelperTest, HandlesAreSignedExactlyAndPackedByTheirReferences)
{
    FakeJNI fake;
    const JNIRef local = fake.NewObjectOf("demo/Thing");
    // Three handles are built from one Java object. Each takes references of its own, so `local`
    // still belongs to the test and is deleted at the end.
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(local);
    ScriptRef<DerivedJavaObject> derived = Scripting::New<DerivedJavaObject>(local);
    ScriptRef<AndroidJavaClass> klass = Scripting::New<AndroidJavaClass>(object->GetRawClass());
    EXPECT_EQ(AndroidJNIHelper::GetSignature(klass.Get()), "Ljava/lang/Class;");
    // Signing a plain handle asks Java for its class and then for that class's name, so the fake
    // needs an answer to both questions. The name goes in unchanged between "L" and ";":
    // "demo.Thing" keeps its dot and becomes "Ldemo.Thing;".
    fake.objectAnswerClass = "java/lang/Class";
    fake.stringAnswer = "demo.Thing";
    EXPECT_EQ(AndroidJNIHelper::GetSignature(object.Get()), "Ldemo.Thing;") << "the reported name, wrapped";
    // Both answers are taken back so that they can't shape the results of the calls that follow.
    fake.objectAnswerClass.clear();
    fake.stringAnswer.reset();
    EXPECT_NE(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::GetSignature(derived.Get()); }).find(") instance"),
              std::string::npos);
    // Slots hold the handles' own reference values, not new ones, as the comparisons below show.
    // The handles therefore have to stay undisposed for as long as the slots are in use.
    const OrvaneEngine::JValueArray args =
        AndroidJNIHelper::CreateJNIArgArray({derived.Get(), klass.Get(), object.Get()});
    EXPECT_EQ(args[0].l, derived->GetRawObject());
    EXPECT_EQ(args[1].l, klass->GetRawClass()) << "a class handle packs its class";
    EXPECT_EQ(args[2].l, object->GetRawObject());
    AndroidJNIHelper::DeleteJNIArgArray({derived.Get(), klass.Get(), object.Get()}, args);
    // Disposing twice must have no further effect, because a second release of the same reference
    // would disturb the count below. The casts give the list one element type.
    for (AndroidJavaObject* handle :
         {object.Get(), static_cast<AndroidJavaObject*>(derived.Get()), static_cast<AndroidJavaObject*>(klass.Get())})
    {
        handle->Dispose();
        handle->Dispose();
    }
    // A disposed handle raises on access, so stale references can't be passed on to Java by
    // mistake.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->GetRawObject(); }),
              "ObjectDisposedException: AndroidJavaObject was disposed.");
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
    EXPECT_EQ(fake.LiveReferences(), 0) << "each handle released once";
}

// Values are packed by their boxed type into slots of the same index, then released together with
// the values they came from.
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
    // A value that can't be packed as a number, such as the signed byte at 5, still takes its
    // slot. That keeps the string at 6 and the array at 7 in line with their parameters.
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
    // Only the string and the int array create Java objects, which makes two references; the null
    // and the primitives create none.
    EXPECT_EQ(fake.LiveReferences(), 2);
    // The release gets the values as well as the slots, in the order used for packing. It has to
    // bring the count from 2 back to 0.
    AndroidJNIHelper::DeleteJNIArgArray(values, args);
    EXPECT_EQ(fake.LiveReferences(), 0);
    // A type object stands for a type when signed, but there is no Java value to pass for it, so
    // packing raises instead of filling in a zero.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray({TypeOf(System("Int32"))}); }),
              "Exception: JNI: Unknown argument type 'System.Type'");
}

TEST_F(AndroidJNIHelperTest, APackingThatRaisesPartWayKeepsTheStringsItMade)
{
    FakeJNI fake;
    // The order matters: values are packed from the front, so the string already exists when the
    // type object raises. The other way round there would be no reference left to count.
    const std::vector<MonoObject*> values = {
        reinterpret_cast<MonoObject*>(mono_string_new_wrapper("first")),
        TypeOf(System("Int32")),
    };
    // By design the string made before the error is not released; nothing of the script
    // side leaks either (the leak checker runs at exit).
    EXPECT_NE(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray(values); }), "");
    EXPECT_EQ(fake.LiveLocalReferences(), 1);
    // Now the raw string creation itself raises, so no second reference comes into being. The
    // count stays at the 1 left by the first failure, and the raw error reaches the caller with
    // its text unchanged.
    fake.raiseOn.insert("NewStringUTF");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { AndroidJNIHelper::CreateJNIArgArray({values[0]}); }),
              "Exception: raw call NewStringUTF failed");
    EXPECT_EQ(fake.LiveLocalReferences(), 1);
}

// The element class passed to Java is taken from the handles' raw class references, with
// java/lang/Object for a mixture and no class when there is nothing but nulls.
TEST_F(AndroidJNIHelperTest, ObjectArraysPassTheirCommonElementClass)
{
    FakeJNI fake;
    const JNIRef a = fake.NewObjectOf("demo/A");
    const JNIRef b = fake.NewObjectOf("demo/B");
    // `first` and `second` wrap the same Java object but each holds its own class reference. That
    // is what separates the first two cases below.
    ScriptRef<AndroidJavaObject> first = Scripting::New<AndroidJavaObject>(a);
    ScriptRef<AndroidJavaObject> second = Scripting::New<AndroidJavaObject>(a);
    ScriptRef<AndroidJavaObject> other = Scripting::New<AndroidJavaObject>(b);
    // The handles keep their own references, so the local ones can go before any array is built.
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
    // The two mixed cases look this class up by name, so it has to be defined before the loop.
    fake.DefineClass("java/lang/Object");
    for (const Case& c : cases)
    {
        MonoArray* array =
            mono_array_new(mono_domain_get(), OrvaneEngine::EngineClass("AndroidJavaObject"), c.elements.size());
        // Handles are managed objects, so each goes in through the write barrier; a plain store
        // could hide it from a generational collector. A null entry is stored the same way.
        for (size_t i = 0; i < c.elements.size(); ++i)
            mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(void*), i), c.elements[i]);
        // The new Java array is a local reference owned by the caller and is deleted on each pass.
        // The final count also covers the fallback class looked up during conversion, which must
        // not stay behind.
        const JNIRef converted = AndroidJNIHelper::ConvertToJNIArray(array);
        EXPECT_EQ(fake.lastElementClass, c.elementClass);
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(converted);
    }
    first->Dispose();
    second->Dispose();
    other->Dispose();
    EXPECT_EQ(fake.LiveReferences(), 0);
}

// No FakeJNI is created here, so lookups meet a Java side that answers nothing. The helpers must
// pass that on as zero or null without raising.
TEST_F(AndroidJNIHelperTest, WithoutJavaLookupsAreZeroAndConversionsNullOrEmpty)
{
    EXPECT_EQ(AndroidJNIHelper::GetMethodID(0, "run", "()V"), 0);
    EXPECT_EQ(AndroidJNIHelper::GetConstructorID(0), 0);
    EXPECT_EQ(AndroidJNIHelper::GetFieldID(0, "x", "I", true), 0);
    EXPECT_EQ(AndroidJNIHelper::ConvertToJNIArray(Ints({1})), 0);
    // A zero reference is treated differently by element type: an Int32 array comes back as null,
    // a string array as a real array of length 0. Callers that read the length need the null check
    // for the first kind.
    EXPECT_EQ(AndroidJNIHelper::ConvertFromJNIArray(System("Int32"), 0), nullptr);
    MonoArray* strings = AndroidJNIHelper::ConvertFromJNIArray(mono_orvane_defaults().stringClass, 0);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(mono_array_length(strings), 0u);
    EXPECT_FALSE(AndroidJNIHelper::get_debug());
}

// The proxy the bridge last handed to Java for a runnable, kept as Java would keep it.
ScriptRef<AndroidJavaProxy>* s_HandedToJava = nullptr;

// Follows a runnable from its signature through two Java calls to the moment Java runs it. The
// signature part comes before the FakeJNI is created, which shows that it needs no Java.
TEST_F(AndroidJNIHelperTest, RunnablesAreSignedAsTheInterfaceAndRunWhenJavaCallsThem)
{
    const ScriptRef<AndroidJavaRunnable> idle = Scripting::New<AndroidJavaRunnable>([] {});
    MonoClass* runnableClass = OrvaneEngine::EngineClass("AndroidJavaRunnable");
    // The descriptor comes from the exact type alone: no Java is asked.
    EXPECT_EQ(AndroidJNIHelper::GetSignature(idle.Get()), "Ljava/lang/Runnable;");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(TypeOf(runnableClass)), "Ljava/lang/Runnable;");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(TypeOf(OrvaneEngine::EngineClass("AndroidJavaClass"))),
              "Ljava/lang/Class;");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{idle.Get(), Box<int32_t>("Int32", 1)}),
              "(Ljava/lang/Runnable;I)V");
    EXPECT_EQ(AndroidJNIHelper::GetSignature(std::vector<MonoObject*>{idle.Get()}, runnableClass),
              "(Ljava/lang/Runnable;)Ljava/lang/Runnable;");

    // From here on calls go through Java reflection, so the fake, the reflection support and the
    // Runnable class have to be in place before the first of them.
    FakeJNI fake;
    fake.DefineJavaReflection();
    fake.DefineClass("java/lang/Runnable");
    ScriptRef<AndroidJavaProxy> handed;
    // The replacement below captures nothing, so it reaches `handed` through this static pointer.
    // The pointer must be set before a runnable is passed to Java.
    s_HandedToJava = &handed;
    // Stands in for the creation of a Java proxy: it keeps the script proxy and answers a new
    // local reference, which the bridge has to release after the call.
    fake.m_Table.CreateJavaProxy = [](MonoObject* proxy) -> JNIRef
    {
        *s_HandedToJava = dynamic_cast<AndroidJavaProxy*>(proxy);
        return FakeJNI::Current().NewObjectOf("demo/RunnableObject");
    };
    {
        // `runs` is captured by reference, so the runnable must not be called after this block.
        // The block also ends before the collection further down, so its script references no
        // longer hold anything by then.
        int runs = 0;
        const ScriptRef<AndroidJavaRunnable> counted = Scripting::New<AndroidJavaRunnable>([&runs] { ++runs; });
        // This factory takes over the local reference it is given, so the test doesn't delete it.
        const ScriptRef<AndroidJavaObject> handler =
            AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(fake.NewObjectOf("demo/Handler"));
        handler->Call("post", {counted.Get()});
        // One numeric answer serves the primitive results; 1 makes the bool call return true.
        fake.primitiveAnswer = 1;
        int64_t delay = 10;
        EXPECT_TRUE(handler->Call<bool>("postDelayed",
                                        {counted.Get(), mono_value_box(mono_domain_get(), System("Int64"), &delay)}));
        // Finds the signature that a method lookup asked for. In a lookup's texts, index 1 is the
        // name and index 2 the signature; shorter entries come from other calls and are passed
        // over. The first match wins.
        auto askedSignature = [&](const std::string& name)
        {
            for (const std::vector<std::string>& texts : fake.staticObjectTexts)
                if (texts.size() > 2 && texts[1] == name)
                    return texts[2];
            return std::string("(not asked)");
        };
        EXPECT_EQ(askedSignature("post"), "(Ljava/lang/Runnable;)V");
        EXPECT_EQ(askedSignature("postDelayed"), "(Ljava/lang/Runnable;J)Z");
        // Both calls wrap the same runnable, yet each makes and deletes its own Java object, hence
        // two deletions.
        size_t made = 0;
        for (const std::string& call : fake.calls)
            made += call == "DeleteLocalRef object of demo/RunnableObject" ? 1 : 0;
        EXPECT_EQ(made, 2u) << "each call's Java runnable deleted after it";
        EXPECT_EQ(fake.LiveLocalReferences(), 0);

        // Java runs what it was given by the interface's lower-case method name.
        ASSERT_TRUE(handed);
        // The proxy stored by the replacement above implements the interface that the signature
        // named.
        EXPECT_EQ(fake.Describe(handed->GetInterfaceClass()->GetRawClass()), "java/lang/Runnable");
        // The method name arrives as a Java string, as it would from Java, and 0 is passed in
        // place of the argument array. Posting only recorded the calls, so this invocation is what
        // takes `runs` from 0 to 1; a void method answers 0.
        const JNIRef run = OrvaneEngine::AndroidJNISafe::NewStringUTF(std::string("run"));
        EXPECT_EQ(OrvaneEngine::_AndroidJNIHelper::InvokeJavaProxyMethod(handed.Get(), run, 0), 0);
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(run);
        EXPECT_EQ(runs, 1);

        // Boxed, the runnable is a handle of the Java object made for it.
        const ScriptRef<AndroidJavaObject> boxed = OrvaneEngine::_AndroidJNIHelper::Box(counted.Get());
        ASSERT_TRUE(boxed);
        EXPECT_EQ(fake.Describe(boxed->GetRawObject()), "object of demo/RunnableObject");
        // Both handles are released by hand, and clearing `handed` drops the last hold this test
        // has on the proxy, so the collection can take it.
        boxed->Dispose();
        handler->Dispose();
        handed = nullptr;
    }
    // `handed` lives in this function, so the static pointer must not outlast it.
    s_HandedToJava = nullptr;
    // The two class caches that finding "java/lang/Runnable" filled hold the only global
    // references left, which the app keeps for its life; they are let go here.
    OrvaneEngine::AndroidJNISafe::DeleteGlobalRef(OrvaneEngine::AndroidReflection::Helper().helperClass);
    // The deletion above reads helperClass from the reflection cache, so the resets have to come
    // after it.
    OrvaneEngine::AndroidReflection::ResetForTests();
    AndroidJavaObject::ResetForTests();
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveReferences(), 0);
}

// Every non-null element of a Java array gets a handle with its own references, so neither the
// array nor the elements' local references need to outlive the conversion.
TEST_F(AndroidJNIHelperTest, JavaObjectArraysBecomeHandlesHoldingTheirOwnReferences)
{
    FakeJNI fake;
    fake.DefineClass("java/lang/String");
    MonoClass* handleClass = OrvaneEngine::EngineClass("AndroidJavaObject");
    {
        const JNIRef a = fake.NewObjectOf("demo/A");
        const JNIRef b = fake.NewObjectOf("demo/B");
        const JNIRef word = OrvaneEngine::AndroidJNISafe::NewStringUTF(std::string("word"));
        // The array is built with a null in the middle and no element class. It refers to its
        // elements itself, so once the three locals are deleted one local reference is left, the
        // array.
        const JNIRef array = OrvaneEngine::AndroidJNISafe::ToObjectArray({a, 0, b, word}, 0);
        for (JNIRef element : {a, b, word})
            OrvaneEngine::AndroidJNISafe::DeleteLocalRef(element);
        ASSERT_EQ(fake.LiveLocalReferences(), 1);

        MonoArray* handles = AndroidJNIHelper::ConvertFromJNIArray(handleClass, array);
        ASSERT_NE(handles, nullptr);
        ASSERT_EQ(mono_array_length(handles), 4u);
        EXPECT_EQ(fake.LiveLocalReferences(), 1) << "every element's local reference released, the array kept";
        // The array going takes nothing from the handles.
        OrvaneEngine::AndroidJNISafe::DeleteLocalRef(array);
        struct Case
        {
            uintptr_t index;
            std::string object, klass; // "" for a null element
        };
        const Case cases[] = {
            {0, "object of demo/A", "demo/A"},
            {1, "", ""},
            {2, "object of demo/B", "demo/B"},
            {3, "word", "java/lang/String"},
        };
        // Nulls are skipped, so the positions shift: made[0] is demo/A, made[1] is demo/B and
        // made[2] is the string.
        std::vector<AndroidJavaObject*> made;
        for (const Case& c : cases)
        {
            auto* handle =
                *reinterpret_cast<AndroidJavaObject**>(mono_array_addr_with_size(handles, sizeof(void*), c.index));
            if (c.object.empty())
            {
                EXPECT_EQ(handle, nullptr) << "a null element stays null";
                continue;
            }
            ASSERT_NE(handle, nullptr) << c.index;
            EXPECT_EQ(fake.Describe(handle->GetRawObject()), c.object) << c.index;
            EXPECT_EQ(fake.Describe(handle->GetRawClass()), c.klass) << c.index;
            made.push_back(handle);
        }
        // Three handles with two references each make 6. The null element adds none, and the
        // array's own reference is already gone.
        EXPECT_EQ(fake.LiveReferences(), 6) << "each handle's global object and class";

        // Through an array-typed call: the returned array and its elements' local references go too.
        const ScriptRef<AndroidJavaObject> owner =
            AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(fake.NewObjectOf("demo/Owner"));
        // The leading "[" makes the fake answer with an array, filled from the list below. B is
        // put before A, so finding demo/B at index 0 shows that the order is kept.
        fake.objectAnswerClass = "[Ljava/lang/Object;";
        fake.objectArrayAnswer = {made[1]->GetRawObject(), made[0]->GetRawObject()};
        const auto children = owner->Call<OrvaneEngine::ScriptArray<ScriptRef<AndroidJavaObject>>>("children", {});
        ASSERT_TRUE(children.array);
        ASSERT_EQ(children.array->length, 2u);
        auto* first =
            *reinterpret_cast<AndroidJavaObject**>(mono_array_addr_with_size(children.array.Get(), sizeof(void*), 0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(fake.Describe(first->GetRawObject()), "object of demo/B");
        EXPECT_EQ(fake.LiveLocalReferences(), 0);
        // Only these handles and the owner are disposed. The ones inside `children` are left to
        // the collection after the block, which has to release them before the last count.
        for (AndroidJavaObject* handle : made)
            handle->Dispose();
        owner->Dispose();
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveReferences(), 0);
}
} // namespace AndroidJNIHelperTests
