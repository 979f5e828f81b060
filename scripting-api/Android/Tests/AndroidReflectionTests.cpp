/*
 * Tests the reflection helper on two sides: type questions answered by the managed runtime, and
 * member lookups that go through a Java helper class. Without a FakeJNI the lookups must quietly
 * give zero; with one, the tests inspect the arguments that reached Java and count live references
 * before and after each call.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/Testing/FakeJNI.h"
#include "scripting-api/Android/Tests/AndroidBridgeFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AndroidReflectionTests
{
using OrvaneEngine::AndroidReflection;
using OrvaneEngine::JNIRef;
using OrvaneEngine::Testing::FakeJNI;

class AndroidReflectionTest : public AndroidBridgeTesting::AndroidBridgeTest
{
protected:
    static MonoClass* System(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }
};

TEST_F(AndroidReflectionTest, TypeTestsAskTheRuntime)
{
    struct Case
    {
        const char* name;
        bool primitive;
    };
    // String and Object are the counterexamples: both are core types, but neither is a primitive.
    for (const Case& c : {Case{"Int32", true}, Case{"Boolean", true}, Case{"Double", true}, Case{"Char", true},
                          Case{"SByte", true}, Case{"String", false}, Case{"Object", false}})
    {
        ASSERT_NE(System(c.name), nullptr) << c.name;
        EXPECT_EQ(AndroidReflection::IsPrimitive(System(c.name)), c.primitive) << c.name;
    }
    // The first argument is the type assigned to, the second the type of the value; the reversed
    // pair below guards against swapping them.
    EXPECT_TRUE(AndroidReflection::IsAssignableFrom(System("Object"), System("String")));
    EXPECT_FALSE(AndroidReflection::IsAssignableFrom(System("String"), System("Object")));
}

TEST_F(AndroidReflectionTest, WithoutJavaEveryLookupAnswersZero)
{
    const AndroidReflection::HelperState& helper = AndroidReflection::Helper();
    EXPECT_EQ(helper.helperClass, 0);
    EXPECT_EQ(helper.getMethodMemberID, 0);
    EXPECT_EQ(helper.newProxyInstanceID, 0);
    EXPECT_EQ(AndroidReflection::GetConstructorMember(0, "()V"), 0);
    EXPECT_EQ(AndroidReflection::GetMethodMember(0, "run", "()V", false), 0);
    EXPECT_EQ(AndroidReflection::GetFieldMember(0, "x", "I", true), 0);
    // A nonzero handle does not change the answer when there is no Java to create the proxy.
    EXPECT_EQ(AndroidReflection::NewProxyInstance(7, 0), 0);
}

TEST_F(AndroidReflectionTest, LookupsPassTheirArgumentsAndDeleteTheirStringsAlsoWhenRaising)
{
    FakeJNI fake;
    fake.DefineClass(AndroidReflection::kHelperClass);
    fake.DefineClass("java/lang/Throwable");
    fake.DefineClass("android/util/Log");
    fake.staticObjectResultClass = "java/lang/reflect/Method";
    const JNIRef target = fake.NewObjectOf("java/lang/Class");
    // Counted after the target is made, so that the target itself is not part of the differences
    // checked below.
    const int before = fake.LiveReferences();
    const JNIRef member = AndroidReflection::GetMethodMember(target, "run", "()V", true);
    ASSERT_NE(member, 0);
    ASSERT_EQ(fake.staticObjectArguments.size(), 1u);
    const OrvaneEngine::JValueArray& args = fake.staticObjectArguments[0];
    // The order is class, name, signature, then the static flag, which is why the target is at
    // index 0 and the flag at index 3.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].l, target);
    EXPECT_TRUE(args[3].z);
    OrvaneEngine::AndroidJNISafe::DeleteLocalRef(member);
    // The helper's global class reference stays; nothing else does.
    EXPECT_EQ(fake.LiveReferences(), before + 1);

    // Only the getFieldID call is made to raise, so the NewProxyInstance call further down still
    // succeeds with the same fake.
    fake.raiseOn.insert("CallStaticObjectMethod getFieldID");
    EXPECT_THROW(AndroidReflection::GetFieldMember(target, "x", "I", false), System::Exception);
    EXPECT_EQ(fake.LiveReferences(), before + 1) << "the name and signature strings are deleted";
    EXPECT_NO_THROW(AndroidReflection::NewProxyInstance(9, target));
    EXPECT_EQ(fake.staticObjectArguments.back()[0].i, 9);
    // One more than before: the helper's class reference plus the new proxy, which the test has
    // not deleted.
    EXPECT_EQ(fake.LiveReferences(), before + 2) << "the proxy belongs to the caller";
}
} // namespace AndroidReflectionTests
