/*
 * Checks how SetupCoroutine calls a static method by name on behalf of a script. The fixture
 * registers a small native struct as a managed class, and each of its functions that returns
 * normally appends a line to one file-wide list of calls. The tests then compare that list, the
 * object handed back, or the text of the exception raised. Because the list is shared between
 * tests, the fixture empties it before each one.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/SetupCoroutine.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::SetupCoroutine;

std::vector<std::string> gCalls;

struct Statics
{
    static int32_t Twice(int32_t value)
    {
        gCalls.push_back("Twice " + std::to_string(value));
        return value * 2;
    }
    static void Twice() { gCalls.push_back("Twice"); }
    static MonoString* Echo(MonoString* text)
    {
        gCalls.push_back("Echo " + text->text);
        return text;
    }
    // Throws without logging, so the refusal test can still expect an empty call list after this
    // method has really run.
    static void Fails() { throw System::ArgumentException("refused"); }
    void Member() { gCalls.push_back("Member"); }
};

class SetupCoroutineTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the builder below uses its test image.
        ScriptingApiTest::SetUp();
        gCalls.clear();
        constexpr uint32_t kPrivate = METHOD_ATTRIBUTE_PRIVATE;
        // Both forms of Twice are registered under one name, and the casts are needed to pick each
        // overload's address. They are private as well, so the calls below only succeed if the
        // lookup accepts non-public methods.
        m_Statics = ManagedClassBuilder(m_TestImage, "Tests", "Statics")
                        .Parent(mono_orvane_defaults().objectClass)
                        .CppType<Statics>()
                        .Method<static_cast<int32_t (*)(int32_t)>(&Statics::Twice)>("Twice", kPrivate)
                        .Method<static_cast<void (*)()>(&Statics::Twice)>("Twice", kPrivate)
                        .Method<&Statics::Echo>("Echo")
                        .Method<&Statics::Fails>("Fails")
                        .Method<&Statics::Member>("Member");
    }
    MonoObject* Type() const { return scripting_class_get_object(m_Statics); }
    static ScriptRef<MonoString> Text(const std::string& text)
    {
        return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
    }
    template<class T>
    static ScriptRef<MonoObject> Boxed(T value)
    {
        return ScriptRef<MonoObject>(
            mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(T)), &value));
    }

    MonoClass* m_Statics = nullptr;
};

TEST_F(SetupCoroutineTest, InvokeStaticPassesTheValueOrNothingAndGivesTheResult)
{
    MonoObject* doubled = SetupCoroutine::InvokeStatic(Type(), Text("Twice").Get(), Boxed<int32_t>(21).Get());
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(doubled)), 42);
    // A null value picks the method without parameters.
    SetupCoroutine::InvokeStatic(Type(), Text("Twice").Get(), nullptr);
    ScriptRef<MonoString> text = Text("hello");
    // Echo returns its argument, so this compares object identity: the same string has to come
    // back, not an equal copy.
    EXPECT_EQ(SetupCoroutine::InvokeStatic(Type(), Text("Echo").Get(), text.Get()), text.Get());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Twice 21", "Twice", "Echo hello"}));
}

TEST_F(SetupCoroutineTest, InvokeStaticRefusesWhatReflectionCannotCall)
{
    struct Case
    {
        const char* what;
        const char* name;
        ScriptRef<MonoObject> value;
        std::string raised;
    };
    // A value of the wrong type and a wrong number of arguments fail differently. Twice has a
    // one-parameter form, so a string gets as far as the conversion and raises ArgumentException.
    // Fails takes nothing, so passing it a value counts as a missing method.
    const Case cases[] = {
        {"an instance method", "Member", nullptr, "MissingMethodException: Method 'Member' not found."},
        {"no such method", "Absent", nullptr, "MissingMethodException: Method 'Absent' not found."},
        {"a value of another type", "Twice", Text("x"),
         "ArgumentException: The argument of 'Twice' cannot be converted to its parameter's type."},
        {"a value where none is taken", "Fails", Boxed<int32_t>(1),
         "MissingMethodException: Method 'Fails' not found."},
        {"the method's own exception", "Fails", nullptr, "ArgumentException: refused"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(
            ScriptExceptionRaisedBy([&] { SetupCoroutine::InvokeStatic(Type(), Text(c.name).Get(), c.value.Get()); }),
            c.raised)
            << c.what;
    }
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(SetupCoroutineTest, TheEngineFindsInvokeStaticByName)
{
    MonoClass* setup = ClassNamed("OrvaneEngine", "SetupCoroutine");
    ASSERT_NE(setup, nullptr);
    // The 3 is the parameter count to match; for InvokeStatic that is the type, the method name
    // and the value.
    for (const char* name : {"InvokeMember", "InvokeStatic"})
        EXPECT_FALSE(scripting_class_get_method_from_name(setup, name, 3).IsNull()) << name;
}
} // namespace
} // namespace ScriptingApiTesting
