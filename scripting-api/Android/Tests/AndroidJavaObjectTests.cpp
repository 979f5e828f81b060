/*
 * Calls methods and reads and writes fields through Java object handles, then checks which JNI
 * functions and signatures that led to. The result type in the template argument picks the
 * function family, and together with the arguments it forms the signature used for the lookup.
 * Object results are wrapped in handles or converted to script arrays, and their local references
 * are released on the way. The FakeJNI supplies the answers and keeps the lookup texts in call
 * order, which is why many checks index into them. Handles must be disposed and caches reset while
 * the fake that issued their references still exists.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace AndroidJavaObjectTests
{
using OrvaneEngine::AndroidJavaClass;
using OrvaneEngine::AndroidJavaObject;
using OrvaneEngine::JavaString;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

class AndroidJavaObjectTest : public AndroidBridgeTesting::AndroidBridgeTest
{
protected:
    static MonoObject* Int(int32_t value)
    {
        return mono_value_box(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Int32"), &value);
    }
};

TEST_F(AndroidJavaObjectTest, TypedCallsDispatchInTheFixedOrderOnObjectOrClass)
{
    FakeJNI fake;
    // The handle makes its own references from `local`, so the local one can be deleted at once
    // and the handle stays usable.
    const JNIRef local = fake.NewObjectOf("demo/Thing");
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(local);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
    // The same 7 answers each primitive call below, converted to the type asked for: true as a
    // bool, 7.0f as a float.
    fake.primitiveAnswer = 7;
    EXPECT_EQ(object->Call<int32_t>("size", {Int(1)}), 7);
    EXPECT_TRUE(object->Call<bool>("isEmpty", {}));
    EXPECT_EQ(object->Call<uint8_t>("b", {}), 7);
    EXPECT_EQ(object->Call<int16_t>("s", {}), 7);
    EXPECT_EQ(object->CallStatic<int64_t>("j", {}), 7);
    EXPECT_FLOAT_EQ(object->Call<float>("f", {}), 7.0f);
    EXPECT_DOUBLE_EQ(object->CallStatic<double>("d", {}), 7.0);
    EXPECT_EQ(object->Call<uint16_t>("c", {}), 7);
    object->Call("run", {});
    object->CallStatic("runStatic", {});
    // Keeps the calls that invoke the methods themselves. Object calls are left out because the
    // reflection lookup before each method also uses them. Ten calls above give ten entries.
    std::vector<std::string> families;
    for (const std::string& call : fake.calls)
        if (call.rfind("Call", 0) == 0 && call.find("ObjectMethod") == std::string::npos)
            families.push_back(call);
    EXPECT_EQ(families,
              (std::vector<std::string>{"CallIntMethod", "CallBooleanMethod", "CallByteMethod", "CallShortMethod",
                                        "CallStaticLongMethod", "CallFloatMethod", "CallStaticDoubleMethod",
                                        "CallCharMethod", "CallVoidMethod", "CallStaticVoidMethod"}));
    // The method lookups asked for the signatures the arguments and result types give.
    ASSERT_GE(fake.staticObjectTexts.size(), 2u);
    // Each entry holds the texts of one lookup, with the name at 1 and the signature at 2. One
    // boxed int and an int32_t result give "(I)I"; no argument and a bool give "()Z".
    EXPECT_EQ(fake.staticObjectTexts[0][1], "size");
    EXPECT_EQ(fake.staticObjectTexts[0][2], "(I)I");
    EXPECT_EQ(fake.staticObjectTexts[1][2], "()Z");
    object->Dispose();
    EXPECT_EQ(fake.LiveReferences(), 0);
}

TEST_F(AndroidJavaObjectTest, ReturnedObjectsAreWrappedAndTheirLocalReferencesReleased)
{
    FakeJNI fake;
    const JNIRef local = fake.NewObjectOf("demo/Thing");
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(local);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
    // Object calls now return a local reference to an object of this class. The template argument
    // decides whether it becomes an object handle or a class handle.
    fake.objectAnswerClass = "demo/Other";
    ScriptRef<AndroidJavaObject> other = object->Call<ScriptRef<AndroidJavaObject>>("other", {});
    ASSERT_TRUE(other);
    EXPECT_EQ(fake.Describe(other->GetRawClass()), "demo/Other");
    ScriptRef<AndroidJavaClass> klass = object->Call<ScriptRef<AndroidJavaClass>>("klass", {});
    EXPECT_EQ(fake.LiveLocalReferences(), 0) << "every returned local reference is released";
    // Without an answer class the call returns a zero reference. A handle can't be made from that,
    // so the call raises instead of returning an empty one.
    fake.objectAnswerClass.clear();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->Call<ScriptRef<AndroidJavaObject>>("none", {}); }),
              "Exception: JNI: Init'd AndroidJavaObject with null ptr!");
    for (AndroidJavaObject* handle : {object.Get(), other.Get(), static_cast<AndroidJavaObject*>(klass.Get())})
        handle->Dispose();
    EXPECT_EQ(fake.LiveReferences(), 0);
    // The handle is checked before anything is asked of Java, so even a primitive call raises
    // after Dispose.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->Call<int32_t>("size", {}); }),
              "ObjectDisposedException: AndroidJavaObject was disposed.");
}

TEST_F(AndroidJavaObjectTest, WithoutJavaCallsAnswerZeroAndObjectResultsRaise)
{
    // The 1 passes the constructor's null check, but without Java no global reference comes of it.
    // The result is a handle holding 0: primitive calls on it answer zero, and object results
    // raise because there is nothing to wrap.
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(JNIRef{1});
    EXPECT_EQ(object->GetRawObject(), 0) << "the constant table makes no global reference";
    EXPECT_EQ(object->Call<int32_t>("size", {}), 0);
    EXPECT_FALSE(object->Call<JavaString>("toString", {}).has_value());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->Call<ScriptRef<AndroidJavaObject>>("getClass", {}); }),
              "Exception: JNI: Init'd AndroidJavaObject with null ptr!");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Scripting::New<AndroidJavaClass>(JNIRef{0}); }),
              "Exception: JNI: Init'd AndroidJavaClass with null ptr!");
}
TEST_F(AndroidJavaObjectTest, WithoutJavaConstructionByNameRaisesEveryTimeAndCachesNothing)
{
    // Runs twice to show that the first failure leaves nothing in the cache that would change the
    // second. The message names AndroidJavaClass even when an object is constructed, since its
    // class is looked up first.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(
            ScriptExceptionRaisedBy(
                [] { Scripting::New<AndroidJavaObject>(std::string("java.lang.String"), std::vector<MonoObject*>{}); }),
            "Exception: JNI: Init'd AndroidJavaClass with null ptr!");
        EXPECT_EQ(ScriptExceptionRaisedBy([] { Scripting::New<AndroidJavaClass>(std::string("java/lang/String")); }),
                  "Exception: JNI: Init'd AndroidJavaClass with null ptr!");
        EXPECT_EQ(AndroidJavaObject::JavaLangClassForTests(), nullptr);
    }
}

TEST_F(AndroidJavaObjectTest, ClassesAreFoundByTheirDottedNameThroughJavaLangClass)
{
    {
        FakeJNI fake;
        fake.DefineClass("java/lang/Class");
        // Makes the static forName call answer with a class object, which the handles are then
        // built from.
        fake.staticObjectResultClass = "java/lang/Class";
        // The slashed name is turned into dots before the lookup, so both constructions ask for
        // "demo.Thing" and the count below is 2.
        ScriptRef<AndroidJavaClass> slashed = Scripting::New<AndroidJavaClass>(std::string("demo/Thing"));
        ScriptRef<AndroidJavaObject> made =
            Scripting::New<AndroidJavaObject>(std::string("demo.Thing"), std::vector<MonoObject*>{});
        // Each call looks its method up first (the helper gets the class, name and signature),
        // then calls it: forName gets the dotted name both times.
        int forNameCalls = 0;
        bool forNameLookedUp = false;
        for (const std::vector<std::string>& texts : fake.staticObjectTexts)
        {
            forNameCalls += !texts.empty() && texts[0] == "demo.Thing" ? 1 : 0;
            // A lookup has four texts: class, name, signature and the static flag. The signature
            // ends in Object rather than Class, because the result is fetched as a plain object
            // handle.
            forNameLookedUp = forNameLookedUp || (texts.size() == 4 && texts[1] == "forName" &&
                                                  texts[2] == "(Ljava/lang/String;)Ljava/lang/Object;");
        }
        EXPECT_EQ(forNameCalls, 2);
        EXPECT_TRUE(forNameLookedUp);
        // After a success the java.lang.Class handle is kept for later lookups, unlike after the
        // failures in the previous test.
        ASSERT_NE(AndroidJavaObject::JavaLangClassForTests(), nullptr);
        slashed->Dispose();
        made->Dispose();
        EXPECT_EQ(fake.LiveLocalReferences(), 0);
        // The cached handles refer to this fake, so they are dropped before it goes; the next test
        // must not find them.
        OrvaneEngine::AndroidReflection::ResetForTests();
        AndroidJavaObject::ResetForTests();
    }
}
TEST_F(AndroidJavaObjectTest, ArrayResultsAndFieldsGoThroughTheArrayConversions)
{
    FakeJNI fake;
    fake.DefineClass("java/lang/Object");
    {
        const ScriptRef<AndroidJavaObject> object =
            AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(fake.NewObjectOf("demo/Thing"));
        // The class name makes the fake return an int array with the contents set below, for the
        // method call and the static field alike.
        fake.objectAnswerClass = "[I";
        fake.intArrayAnswer = {3, -1, 7};
        const OrvaneEngine::ScriptArray<int32_t> values =
            object->Call<OrvaneEngine::ScriptArray<int32_t>>("values", {});
        ASSERT_TRUE(values.array);
        ASSERT_EQ(values.array->length, 3u);
        int32_t copied[3];
        // Copies three elements of 4 bytes each straight from the array's storage; the length
        // asserted above guarantees that they are there.
        std::memcpy(copied, mono_array_addr_with_size(values.array.Get(), 4, 0), sizeof(copied));
        EXPECT_EQ(copied[0], 3);
        EXPECT_EQ(copied[1], -1);
        EXPECT_EQ(copied[2], 7);
        const OrvaneEngine::ScriptArray<int32_t> field = object->GetStatic<OrvaneEngine::ScriptArray<int32_t>>("table");
        ASSERT_TRUE(field.array);
        EXPECT_EQ(field.array->length, 3u);

        // A handle array of a zero reference.
        fake.objectAnswerClass = "";
        const auto none = object->Call<OrvaneEngine::ScriptArray<ScriptRef<AndroidJavaObject>>>("children", {});
        ASSERT_TRUE(none.array) << "a zero reference has the length 0";
        EXPECT_EQ(none.array->length, 0u);

        // For the opposite direction, two values are written to a script array. Set converts it to
        // a Java array, and the fake records its class and its numbers, 5 and 6.
        MonoArray* stored =
            mono_array_new(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Int32"), 2);
        const int32_t pair[2] = {5, 6};
        std::memcpy(mono_array_addr_with_size(stored, 4, 0), pair, sizeof(pair));
        object->Set<OrvaneEngine::ScriptArray<int32_t>>("table", OrvaneEngine::ScriptArray<int32_t>{stored});
        ASSERT_EQ(fake.storedObjects.size(), 1u);
        EXPECT_EQ(fake.storedObjects[0], "[I");
        EXPECT_EQ(fake.storedNumbers[0], (std::vector<int64_t>{5, 6}));

        // Four accesses made four lookups, in the order call, get, call, set. Method signatures
        // carry brackets and field signatures don't, and an array of handles is signed as an array
        // of java/lang/Object.
        ASSERT_GE(fake.staticObjectTexts.size(), 4u);
        EXPECT_EQ(fake.staticObjectTexts[0][2], "()[I");
        EXPECT_EQ(fake.staticObjectTexts[1][2], "[I");
        EXPECT_EQ(fake.staticObjectTexts[2][2], "()[Ljava/lang/Object;");
        EXPECT_EQ(fake.staticObjectTexts[3][2], "[I");
    }
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
}
} // namespace AndroidJavaObjectTests

namespace AndroidJavaObjectTests
{
TEST_F(AndroidJavaObjectTest, FieldsAreFoundByTheirTypesSignature)
{
    FakeJNI fake;
    const JNIRef local = fake.NewObjectOf("demo/Thing");
    ScriptRef<AndroidJavaObject> object = Scripting::New<AndroidJavaObject>(local);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(local);
    // No answer has been set, so the number reads as 0 and the string as absent. The point of
    // these accesses is the lookup each one makes.
    EXPECT_EQ(object->Get<int32_t>("count"), 0);
    object->SetStatic<JavaString>("label", JavaString("x"));
    EXPECT_FALSE(object->GetStatic<JavaString>("label").has_value());
    ASSERT_GE(fake.staticObjectTexts.size(), 3u);
    EXPECT_EQ(fake.staticObjectTexts[0][1], "count");
    EXPECT_EQ(fake.staticObjectTexts[0][2], "I");
    EXPECT_EQ(fake.staticObjectTexts[1][2], "Ljava/lang/String;");
    // Entry 1 is the lookup made by SetStatic, and its argument at index 3 says whether the field
    // is static.
    EXPECT_TRUE(fake.staticObjectArguments[1][3].z) << "a static field";
    object->Dispose();
    EXPECT_EQ(fake.LiveLocalReferences(), 0);
    // Field access refuses a disposed handle just as method calls do.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { object->Get<int32_t>("count"); }),
              "ObjectDisposedException: AndroidJavaObject was disposed.");
}
} // namespace AndroidJavaObjectTests
