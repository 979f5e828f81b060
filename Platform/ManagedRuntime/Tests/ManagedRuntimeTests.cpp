/*
 * Exercises the runtime through its mono-style C functions: strings, object lifetime, arrays,
 * boxing, invokes, class queries, internal calls, class building and attributes. The fixture
 * resets the runtime, registers the engine assembly and then describes two probe classes, whose
 * pointers the tests use. Values mostly go in as an array of addresses and come back as boxed
 * objects or through an exception slot. A static destructor counter in the probe shows when
 * objects are freed. The attribute tests build on the same fixture.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
// Its methods cover the shapes a binding must handle: values, references, nothing, a static, an
// out parameter, and failures of both a managed and a native kind.
struct RuntimeProbe : MonoObject
{
    ~RuntimeProbe() override { ++s_Destroyed; }

    // The product is cut to a whole number before the offset is added.
    int Scale(int value, float factor) { return static_cast<int>(value * factor) + m_Offset; }
    bool IsPositive(int value) { return value > 0; }
    MonoObject* Echo(MonoObject* value) { return value; }
    void Fail() { throw System::ArgumentException("bad argument"); }
    void FailNative() { throw std::runtime_error("native failure"); }
    void Hello() {}
    static int Twice(int value) { return 2 * value; }
    // The managed out parameter arrives as the address of the caller's string pointer.
    static void Out(MonoString** text) { *text = mono_string_new_wrapper("written"); }

    int m_Offset = 0;
    static inline int s_Destroyed = 0;
};

// Hello is not virtual in C++ and merely hides the base method, so the choice between the two
// rests on the runtime's lookup.
struct RuntimeProbeChild : RuntimeProbe
{
    void Hello() { ++m_Offset; }
};

class ManagedRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty runtime, so the classes and methods described below are not mixed
        // with those of an earlier test.
        ResetManagedRuntimeForTests();
        RegisterManagedEngineAssembly();
        MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
        m_Probe = ManagedClassBuilder(image, "Tests", "RuntimeProbe")
                      .Parent(mono_orvane_defaults().objectClass)
                      .CppType<RuntimeProbe>()
                      .Method<&RuntimeProbe::Scale>("Scale")
                      .Method<&RuntimeProbe::IsPositive>("IsPositive")
                      .Method<&RuntimeProbe::Echo>("Echo")
                      .Method<&RuntimeProbe::Fail>("Fail")
                      .Method<&RuntimeProbe::FailNative>("FailNative")
                      .Method<&RuntimeProbe::Hello>("Hello")
                      .Method<&RuntimeProbe::Twice>("Twice")
                      .Method<&RuntimeProbe::Out>("Out");
        // Needs the probe class as its parent, so it can only be described after it.
        m_Child = ManagedClassBuilder(image, "Tests", "RuntimeProbeChild")
                      .Parent(m_Probe)
                      .CppType<RuntimeProbeChild>()
                      .Method<&RuntimeProbeChild::Hello>("Hello");
        // Set last, so that objects freed by the reset above do not count in the test.
        RuntimeProbe::s_Destroyed = 0;
    }
    void TearDown() override { ResetManagedRuntimeForTests(); }

    MonoMethod* MethodOf(MonoClass* klass, const char* name)
    {
        // Looks at the class's own methods only, not its parents', and returns the first of
        // several overloads. The class owns the method, so the pointer must not outlive a reset.
        for (const auto& method : klass->methods)
            if (method->name == name)
                return method.get();
        return nullptr;
    }

    MonoClass* m_Probe = nullptr;
    MonoClass* m_Child = nullptr;
};

TEST_F(ManagedRuntimeTest, StringsRefuseInvalidUtf8AndCountUtf16Units)
{
    struct Case
    {
        const char* text;
        size_t length;
        int utf16Length; // -1: refused
    };
    // The lengths are given because a text may contain a zero byte. Some literals are split, since
    // a hex escape takes in every hex digit after it: unsplit, the "c" after "\x80" would become
    // part of the escape.
    const Case cases[] = {
        {"", 0, 0},
        {"plain", 5, 5},
        {"ab\0cd", 5, 5},
        {"\xC3\xA9t\xC3\xA9", 5, 3}, // two-byte sequences
        {"\xF0\x9F\x98\x80", 4, 2},  // above U+FFFF: a surrogate pair
        {"\xC0\xAF", 2, -1},         // overlong
        {"\xED\xA0\x80", 3, -1},     // an encoded surrogate
        {"\xF4\x90\x80\x80", 4, -1}, // above U+10FFFF
        {"\xE2\x82", 2, -1},         // cut off
        {"a\x80", 2, -1},            // stray continuation byte
        // Under a word: the check reads overlapping pieces, so a bad byte anywhere is seen.
        {"a\x80"
         "c",
         3, -1},
        {"abcd\x80", 5, -1},
        {"abc\x80"
         "efg",
         7, -1},
        {"\xC3\xA9", 2, 1},
        {"ab\xC3\xA9"
         "cd",
         6, 5},
        // Longer than a machine word, so the ASCII runs are skipped in blocks.
        {"0123456789abcdefXYZ", 19, 19},
        {"01234567\xC3\xA9"
         "89abcdef",
         18, 17},
        {"0123456789abcde\x80", 16, -1}, // bad byte at the end of the second block
        {"abcdefg\x80", 8, -1},          // bad byte at the end of exactly one block
        {"0123456789\x80", 11, -1},      // bad byte in the part after the last whole block
        {"\xC3\xA9"
         "bcdefgh",
         9, 8}, // a two-byte sequence in the first block
        {"\x7F"
         "123456789",
         10, 10}, // the highest ASCII character
        {"\xC3\xA9"
         "0123456789abcdef\xE2\x82",
         20, -1},
    };
    for (const Case& c : cases)
    {
        MonoString* string = mono_string_new_len(mono_domain_get(), c.text, c.length);
        if (c.utf16Length < 0)
        {
            EXPECT_EQ(string, nullptr) << c.length;
            continue;
        }
        ASSERT_NE(string, nullptr) << c.length;
        EXPECT_EQ(mono_string_length(string), c.utf16Length);
        // Built with the length, so the comparison goes past the embedded zero in "ab\0cd".
        EXPECT_EQ(string->text, std::string(c.text, c.length));
        EXPECT_EQ(mono_object_get_class(string), mono_orvane_defaults().stringClass);
    }
    // A null pointer gives null, unlike the empty text in the first case, which gives a string.
    EXPECT_EQ(mono_string_new_wrapper(nullptr), nullptr);
}

TEST_F(ManagedRuntimeTest, Utf16TextNeedsPairedSurrogates)
{
    // The pair D83D DE00 stands for U+1F600, four bytes in UTF-8. With the "x" that makes three
    // UTF-16 units, the length expected below.
    const uint16_t paired[] = {'x', 0xD83D, 0xDE00, 0};
    MonoString* string = mono_string_from_utf16(paired);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->text, "x\xF0\x9F\x98\x80");
    EXPECT_EQ(mono_string_length(string), 3);
    // A low surrogate with no high one before it.
    const uint16_t lonely[] = {'x', 0xDE00, 0};
    EXPECT_EQ(mono_string_from_utf16(lonely), nullptr);
    // A high surrogate followed by an ordinary character.
    const uint16_t unfinished[] = {0xD83D, 'y', 0};
    EXPECT_EQ(mono_string_from_utf16(unfinished), nullptr);
}

TEST_F(ManagedRuntimeTest, NewObjectsLiveUntilCollectedUnlessCounted)
{
    MonoObject* floating = mono_object_new(mono_domain_get(), m_Probe);
    MonoObject* held = mono_object_new(mono_domain_get(), m_Probe);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(mono_object_get_class(held), m_Probe);
    // The handle is what counts a reference here. The raw pointer in the local variable does not
    // keep the object alive.
    const uint32_t handle = mono_gchandle_new(held, true);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(mono_gchandle_get_target(handle), held);

    mono_gc_collect(mono_gc_max_generation());
    // Only the object without a handle went in this pass.
    EXPECT_EQ(RuntimeProbe::s_Destroyed, 1);
    EXPECT_EQ(mono_gchandle_get_target(handle), held);
    mono_gchandle_free(handle);
    // Giving up the last reference destroys the object at once, with no further collection.
    EXPECT_EQ(RuntimeProbe::s_Destroyed, 2);
    EXPECT_EQ(mono_gchandle_get_target(handle), nullptr);
    mono_gchandle_free(handle); // a second free is ignored
    // Zero is the value for no handle, which is why the real handle above is checked against it.
    EXPECT_EQ(mono_gchandle_new(nullptr, true), 0u);

    {
        ScriptRef<RuntimeProbe> scripted = Scripting::New<RuntimeProbe>();
        EXPECT_EQ(mono_object_get_class(scripted.Get()), m_Probe); // found through its C++ type
        // New hands back a counted reference, so the object is not among the new ones waiting for
        // the collector. Both earlier objects are gone by now, hence 0.
        EXPECT_EQ(mono_orvane_new_object_count(), 0);
    }
    // The third destruction comes from the reference leaving its scope.
    EXPECT_EQ(RuntimeProbe::s_Destroyed, 3);
}

TEST_F(ManagedRuntimeTest, ObjectsOfAbstractInterfaceAndGenericDefinitionClassesAreRefused)
{
    MonoImage* corlib = mono_get_corlib();
    // ValueType is the abstract class, IEnumerator the interface and List`1 the generic
    // definition. All are refused with null, as is a null class.
    EXPECT_EQ(mono_object_new(mono_domain_get(), mono_class_from_name(corlib, "System", "ValueType")), nullptr);
    EXPECT_EQ(mono_object_new(mono_domain_get(), mono_class_from_name(corlib, "System.Collections", "IEnumerator")),
              nullptr);
    EXPECT_EQ(mono_object_new(mono_domain_get(), mono_class_from_name(corlib, "System.Collections.Generic", "List`1")),
              nullptr);
    EXPECT_EQ(mono_object_new(mono_domain_get(), nullptr), nullptr);
}

TEST_F(ManagedRuntimeTest, ArraysAreContiguousAndCountTheirReferences)
{
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    const uintptr_t lengths[2] = {3, 4};
    MonoArray* grid = mono_array_new_full(mono_domain_get(), mono_array_class_get(int32, 2), lengths, nullptr);
    ASSERT_NE(grid, nullptr);
    // Three by four elements. The length is that of all dimensions together, and the flat index in
    // the lines below runs over the same 12.
    EXPECT_EQ(mono_array_length(grid), 12u);
    EXPECT_EQ(mono_array_element_size(mono_object_get_class(grid)), 4);
    // Elements 0 and 11 lie 11 * 4 = 44 bytes apart, so there is no gap between rows.
    EXPECT_EQ(mono_array_addr_with_size(grid, 4, 11) - mono_array_addr_with_size(grid, 4, 0), 44);
    // A new array starts out zeroed.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(mono_array_addr_with_size(grid, 4, 7)), 0);

    MonoArray* objects = mono_array_new(mono_domain_get(), m_Probe, 2);
    ASSERT_NE(objects, nullptr);
    // An array of objects stores pointers, 8 bytes each on the 64-bit platforms this expects,
    // whatever the size of the object.
    EXPECT_EQ(mono_array_element_size(mono_object_get_class(objects)), 8);
    const uint32_t handle = mono_gchandle_new(objects, true);
    {
        ScriptRef<RuntimeProbe> element = Scripting::New<RuntimeProbe>();
        // The store has to go through the barrier, which counts the array's reference. A plain
        // write would leave the element without a holder once the scope below ends.
        mono_gc_wbarrier_set_arrayref(objects, mono_array_addr_with_size(objects, 8, 1), element.Get());
    }
    mono_gc_collect(0);
    EXPECT_EQ(RuntimeProbe::s_Destroyed, 0); // the array holds it
    mono_gchandle_free(handle);
    // Freeing the handle destroys the array, and the array in turn releases its element.
    EXPECT_EQ(RuntimeProbe::s_Destroyed, 1);

    // 2^20 * 2^20 * 16 makes 2^44 elements, or 2^46 bytes of int32. Such a size must come back as
    // null instead of ending the process.
    const uintptr_t huge[3] = {uintptr_t(1) << 20, uintptr_t(1) << 20, 16};
    EXPECT_EQ(mono_array_new_full(mono_domain_get(), mono_array_class_get(int32, 3), huge, nullptr), nullptr);
    // Four dimensions are more than the runtime offers, so there is no class for them.
    EXPECT_EQ(mono_array_class_get(int32, 4), nullptr);
}

// A box gives the address of its value, however it was made; every other object (and null) gives
// none: callers read the value through it, so a wrong object is refused, never read as one.
TEST_F(ManagedRuntimeTest, OnlyABoxGivesItsValue)
{
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    const int32_t fortyTwo = 42;
    // Serves twice: as the target of the IsPositive call and as a plain object that must not
    // unbox.
    MonoObject* probe = mono_object_new(mono_domain_get(), m_Probe);
    // Above zero, so IsPositive returns true and the case gets the box of true.
    int value = 3;
    void* arguments[1] = {&value};
    MonoException* exception = nullptr;
    struct Case
    {
        const char* name;
        MonoObject* object;
        int expected; // the boxed int32 (or bool, as 0 or 1); -1: no box
    };
    const Case cases[] = {
        {"a boxed int", mono_value_box(mono_domain_get(), int32, &fortyTwo), 42},
        {"a new object of a value class", mono_object_new(mono_domain_get(), int32), 0},
        {"the shared box of true", mono_runtime_invoke(MethodOf(m_Probe, "IsPositive"), probe, arguments, &exception),
         1},
        {"a string", mono_string_new_wrapper("42"), -1},
        {"a script object", probe, -1},
        {"a script object of a derived class", mono_object_new(mono_domain_get(), m_Child), -1},
        {"an array", mono_array_new(mono_domain_get(), int32, 1), -1},
        {"null", nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Checked first, so that a box that could not be made is not mistaken for one that unbox
        // refused.
        if (c.expected >= 0)
        {
            ASSERT_NE(c.object, nullptr);
        }
        void* data = mono_object_unbox(c.object);
        if (c.expected < 0)
        {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_NE(data, nullptr);
        // The class decides how the value is read. A bool is a single byte, so reading its box as
        // an int32 would take in bytes that are not part of the value.
        if (mono_object_get_class(c.object) == int32)
        {
            EXPECT_EQ(*static_cast<int32_t*>(data), c.expected);
        }
        else
        {
            EXPECT_EQ(int(*static_cast<bool*>(data)), c.expected);
        }
    }
}

TEST_F(ManagedRuntimeTest, BoundMethodsUnpackArgumentsAndBoxResults)
{
    MonoObject* probe = mono_object_new(mono_domain_get(), m_Probe);
    static_cast<RuntimeProbe*>(probe)->m_Offset = 1;
    int value = 7;
    float factor = 1.5f;
    // Values are passed by address, one slot per parameter in declared order.
    void* arguments[2] = {&value, &factor};
    MonoException* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(MethodOf(m_Probe, "Scale"), probe, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(mono_object_get_class(result), mono_orvane_class_for_cpp_type(typeid(int32_t)));
    // 7 * 1.5 is 10.5, cut to 10, plus the offset of 1.
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 11);

    // Uses the same array again. The method has one parameter, so only the first slot, the 7, is
    // read.
    MonoObject* boxedTrue = mono_runtime_invoke(MethodOf(m_Probe, "IsPositive"), probe, arguments, &exception);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(boxedTrue)));

    // A reference argument is the object pointer itself, not the address of a variable that holds
    // it. The result is likewise the object, without a box.
    void* echoArguments[1] = {probe};
    EXPECT_EQ(mono_runtime_invoke(MethodOf(m_Probe, "Echo"), probe, echoArguments, &exception), probe);

    MonoMethod* twice = MethodOf(m_Probe, "Twice");
    // A static method has no instance in its signature, which is why the invoke below takes a null
    // target.
    EXPECT_FALSE(mono_signature_is_instance(mono_method_signature(twice)));
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(mono_runtime_invoke(twice, nullptr, arguments, &exception))),
              14);

    MonoString* written = nullptr;
    // For an out parameter the slot holds the address of the local pointer, and the method writes
    // through it.
    void* outArguments[1] = {&written};
    mono_runtime_invoke(MethodOf(m_Probe, "Out"), nullptr, outArguments, &exception);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->text, "written");
}

TEST_F(ManagedRuntimeTest, InvokeCatchesEveryException)
{
    MonoObject* probe = mono_object_new(mono_domain_get(), m_Probe);
    struct Case
    {
        const char* method;
        void* target;
        const char* className;
        const char* message;
    };
    // A managed exception keeps its class, while a C++ exception arrives as a plain Exception with
    // its what() text. Hello has an empty body, so the null target alone raises the third.
    const Case cases[] = {
        {"Fail", probe, "ArgumentException", "bad argument"},
        {"FailNative", probe, "Exception", "native failure"},
        {"Hello", nullptr, "NullReferenceException", "Object reference not set to an instance of an object"},
    };
    for (const Case& c : cases)
    {
        MonoException* exception = nullptr;
        // The result is null whenever something was raised.
        EXPECT_EQ(mono_runtime_invoke(MethodOf(m_Probe, c.method), c.target, nullptr, &exception), nullptr);
        ASSERT_NE(exception, nullptr) << c.method;
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), c.className);
        EXPECT_EQ(exception->GetMessage(), c.message);
        // One frame, written as type, method and parameters with no file part, because an invoke
        // records no source position. The null target gives such a line too, although its method
        // body never ran.
        EXPECT_EQ(exception->GetStackTrace(), std::string("Tests.RuntimeProbe:") + c.method + " ()\n");
    }
    // Without a slot the exception is dropped, still not thrown.
    EXPECT_EQ(mono_runtime_invoke(MethodOf(m_Probe, "Fail"), probe, nullptr, nullptr), nullptr);
}

TEST_F(ManagedRuntimeTest, VirtualMethodIsTheNearestOverride)
{
    MonoObject* child = mono_object_new(mono_domain_get(), m_Child);
    MonoMethod* baseHello = MethodOf(m_Probe, "Hello");
    // Takes the object's real class and the base method, and finds the child's method of that
    // name.
    MonoMethod* resolved = mono_object_get_virtual_method(child, baseHello);
    EXPECT_EQ(resolved, MethodOf(m_Child, "Hello"));
    MonoException* exception = nullptr;
    mono_runtime_invoke(resolved, child, nullptr, &exception);
    // The base Hello does nothing, so an offset of 1 proves that the child's body ran.
    EXPECT_EQ(static_cast<RuntimeProbeChild*>(child)->m_Offset, 1);
    MonoObject* probe = mono_object_new(mono_domain_get(), m_Probe);
    // Without an override the method comes back unchanged, so callers can resolve every method the
    // same way.
    EXPECT_EQ(mono_object_get_virtual_method(probe, baseHello), baseHello);
}

TEST_F(ManagedRuntimeTest, SubclassTestsSeeInterfacesOnlyWhenAsked)
{
    MonoImage* corlib = mono_get_corlib();
    MonoClass* arrayList = mono_class_from_name(corlib, "System.Collections", "ArrayList");
    MonoClass* iList = mono_class_from_name(corlib, "System.Collections", "IList");
    // The last argument asks for interfaces to be considered as well as base classes.
    EXPECT_TRUE(mono_class_is_subclass_of(arrayList, iList, true));
    EXPECT_FALSE(mono_class_is_subclass_of(arrayList, iList, false));
    EXPECT_TRUE(mono_class_is_subclass_of(m_Child, mono_orvane_defaults().objectClass, false));
    // A class counts as a subclass of itself.
    EXPECT_TRUE(mono_class_is_subclass_of(m_Child, m_Child, false));
    EXPECT_FALSE(mono_class_is_subclass_of(m_Probe, m_Child, true));
}

TEST_F(ManagedRuntimeTest, TypeObjectsAreOnePerClass)
{
    MonoObject* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(m_Probe));
    // Asking twice gives the same object, so types can be compared by pointer, as the attribute
    // tests do.
    EXPECT_EQ(type, mono_type_get_object(mono_domain_get(), mono_class_get_type(m_Probe)));
    EXPECT_EQ(mono_class_from_mono_type(mono_orvane_type_object_get_type(type)), m_Probe);
    EXPECT_EQ(mono_object_get_class(type), mono_orvane_defaults().typeClass);
    // An object that is not a type object gives null instead of being read as one.
    EXPECT_EQ(mono_orvane_type_object_get_type(mono_object_new(mono_domain_get(), m_Probe)), nullptr);
}

TEST_F(ManagedRuntimeTest, RaisedExceptionsKeepTheirClass)
{
    // Made from names at run time, yet it must be catchable as the matching C++ type below.
    MonoException* raised =
        mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException", "no");
    try
    {
        // Raising throws a C++ exception and does not return, so reaching the next line is a
        // failure.
        mono_raise_exception(raised);
        FAIL() << "raising returned";
    }
    catch (const System::InvalidOperationException& caught)
    {
        EXPECT_EQ(caught.GetMessage(), "no");
    }
    MonoException* argumentNull = mono_get_exception_argument_null("target");
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(argumentNull)), "ArgumentNullException");
    // Looks only for the parameter's name, leaving the rest of the wording free.
    EXPECT_NE(argumentNull->GetMessage().find("target"), std::string::npos);
}

TEST_F(ManagedRuntimeTest, InternalCallsAreFoundByFullName)
{
    // Static because a lambda that becomes a plain function pointer cannot capture a local.
    static int s_Calls = 0;
    void (*function)() = [] { ++s_Calls; };
    mono_add_internal_call("OrvaneEngine.Debug::Log", reinterpret_cast<const void*>(function));
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Debug::Log"), reinterpret_cast<const void*>(function));
    // The whole name must match. Sharing the start with a registered name is not enough.
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Debug::LogError"), nullptr);
    // A reset forgets the registrations. TearDown resets once more, so doing it twice must work.
    ResetManagedRuntimeForTests();
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Debug::Log"), nullptr);
}

// Count takes the object as an explicit first parameter, the form an instance member has as a
// native function. Name has no such parameter.
struct BinderProbe : MonoObject
{
    static int Count(BinderProbe* self, int extra) { return extra + (self != nullptr ? 1 : 0); }
    static void Name(MonoString*) {}
};

// The binder keeps each native's type, so a member bound with another signature than the one
// the class declares is told apart from a right one, and an untyped registration from both.
TEST_F(ManagedRuntimeTest, BoundInternalCallsKeepTheirSignature)
{
    // The binder puts the class name before each member, which gives the
    // "Tests.BinderProbe::Count" looked up below.
    InternalCallBinder<BinderProbe*>("Tests.BinderProbe")
        .Instance<&BinderProbe::Count>("Count")
        .Static<&BinderProbe::Name>("Name");
    // The same function as the one bound to Name, but registered as a bare address, so its type is
    // lost.
    mono_add_internal_call("Tests.BinderProbe::Untyped", reinterpret_cast<const void*>(&BinderProbe::Name));

    EXPECT_EQ(mono_orvane_lookup_internal_call("Tests.BinderProbe::Count"),
              reinterpret_cast<const void*>(&BinderProbe::Count));
    EXPECT_TRUE(IsInternalCallBoundAs<int(BinderProbe*, int)>("Tests.BinderProbe::Count"));
    EXPECT_FALSE(IsInternalCallBoundAs<int(BinderProbe*, float)>("Tests.BinderProbe::Count"));
    // The object parameter has to match exactly as well: the base class MonoObject is not accepted
    // for BinderProbe.
    EXPECT_FALSE(IsInternalCallBoundAs<int(MonoObject*, int)>("Tests.BinderProbe::Count"));
    EXPECT_TRUE(IsInternalCallBoundAs<void(MonoString*)>("Tests.BinderProbe::Name"));
    EXPECT_NE(mono_orvane_lookup_internal_call("Tests.BinderProbe::Untyped"), nullptr);
    // The call exists, as the line before shows, but has no known type. False is also the answer
    // for a missing name, so it does not tell the two apart.
    EXPECT_FALSE(IsInternalCallBoundAs<void(MonoString*)>("Tests.BinderProbe::Untyped"));
    EXPECT_FALSE(IsInternalCallBoundAs<void(MonoString*)>("Tests.BinderProbe::Missing"));
    ResetManagedRuntimeForTests();
    EXPECT_FALSE(IsInternalCallBoundAs<void(MonoString*)>("Tests.BinderProbe::Name"));
}
} // namespace

namespace
{
// For the same input First and Second give different results, 5 and 40 for a 4, so the result
// tells which body ran. Other differs in its parameter type and makes an overload.
struct RebindProbe : MonoObject
{
    static int First(int value) { return value + 1; }
    static int Second(int value) { return value * 10; }
    static int Other(float value) { return static_cast<int>(value); }
};

TEST_F(ManagedRuntimeTest, ABuilderKeepsANamedClassAndDeclaresAMissingOne)
{
    // The fixture has already registered this name and gets the same image again: the probe class
    // is found in it.
    MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
    EXPECT_EQ(ManagedClassBuilder(image, "Tests", "RuntimeProbe").Get(), m_Probe);
    ASSERT_EQ(mono_class_from_name(image, "Tests", "Later"), nullptr);
    // The builder converts to the class it describes, here one it has just declared.
    MonoClass* declared = ManagedClassBuilder(image, "Tests", "Later");
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(mono_class_from_name(image, "Tests", "Later"), declared);
    EXPECT_EQ(ManagedClassBuilder(image, "Tests", "Later").Get(), declared);
    // A constructed generic class is a class of its own, never found by the name.
    MonoClass* instance = ManagedClassBuilder::NewGenericInstance(image, declared);
    EXPECT_NE(instance, declared);
    EXPECT_EQ(instance->genericDefinition, declared);
    EXPECT_EQ(mono_class_from_name(image, "Tests", "Later"), declared);
}

// A registration that runs twice describes the same class again and leaves it as it was.
TEST_F(ManagedRuntimeTest, DescribingAClassAgainAddsNoSecondFieldOrInterface)
{
    MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
    MonoClass* marker = ManagedClassBuilder(image, "Tests", "Marker").Interface();
    MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    MonoClassField* first = nullptr;
    for (int pass = 0; pass < 2; ++pass)
    {
        ManagedClassBuilder twice(image, "Tests", "Twice");
        twice.Parent(mono_orvane_defaults().objectClass).Implements(marker);
        // The offset is 8 on the first pass and 9 on the second, so the final value shows which
        // description was kept.
        MonoClassField* field = twice.AddField({"m_Value", MONO_TYPE_I4, int32, 8 + pass});
        if (pass == 0)
            first = field;
        else
            EXPECT_EQ(field, first) << "the field keeps its place and address";
    }
    MonoClass* twice = mono_class_from_name(image, "Tests", "Twice");
    ASSERT_NE(twice, nullptr);
    // The second Implements with the same interface must not add a duplicate.
    EXPECT_EQ(twice->interfaces.size(), 1u);
    ASSERT_EQ(twice->fields.size(), 1u);
    EXPECT_EQ(twice->fields[0]->offset, 9) << "the later description wins";
}

TEST_F(ManagedRuntimeTest, DeclaringAMethodAgainReplacesItsCodeAndKeepsOverloads)
{
    MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
    ManagedClassBuilder builder(image, "Tests", "RebindProbe");
    builder.Parent(mono_orvane_defaults().objectClass).CppType<RebindProbe>();
    builder.Method<&RebindProbe::First>("Run");
    // Taken before the method is declared again. Callers may keep such a pointer, so it has to
    // stay valid and run the new code.
    MonoMethod* run = MethodOf(builder, "Run");
    builder.Method<&RebindProbe::Second>("Run").Method<&RebindProbe::Other>("Run");
    ASSERT_EQ(builder.Get()->methods.size(), 2u); // the same (int) method, and a (float) overload
    // MethodOf returns the first method named Run, which is still the one taking an int.
    EXPECT_EQ(MethodOf(builder, "Run"), run);
    int value = 4;
    void* args[1] = {&value};
    MonoException* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(run, nullptr, args, &exception);
    ASSERT_NE(result, nullptr);
    // 4 * 10 from Second. The body bound at first would have given 5.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 40);

    // A method known by name only takes the first body declared for that name.
    MonoMethod* placeholder = builder.AddMethod({"Later", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC});
    // The placeholder has no parameters of its own yet, so the first body fills it in, signature
    // included, instead of becoming an overload.
    builder.Method<&RebindProbe::First>("Later");
    EXPECT_EQ(MethodOf(builder, "Later"), placeholder);
    ASSERT_EQ(mono_signature_get_param_count(mono_method_signature(placeholder)), 1u);
    result = mono_runtime_invoke(placeholder, nullptr, args, &exception);
    ASSERT_NE(result, nullptr);
    // 4 + 1, so the pointer obtained before there was any body now runs First.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 5);
}
} // namespace

namespace
{
// The starting values differ from all that a constructor sets here: "(unset)" means none ran,
// "(null)" that one ran with a null text, and an order of -1 that the two-argument form was not
// used.
struct LabelAttribute : System::Attribute
{
    void Construct(MonoString* text) { m_Text = text != nullptr ? text->text : "(null)"; }
    void ConstructOrdered(MonoString* text, int order)
    {
        Construct(text);
        m_Order = order;
    }
    void Refuse(int) { throw System::ArgumentException("refused"); }

    std::string m_Text = "(unset)";
    int m_Order = -1;
};

class AttributeConstructionTest : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        // Has to run first, as it resets the runtime and registers the engine assembly in which
        // the attribute classes are looked up below.
        ManagedRuntimeTest::SetUp();
        MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
        // Three constructors share the name .ctor and differ only in parameters: a text, a text
        // with a number, and a number. That is what the selection has to go by.
        m_Label = ManagedClassBuilder(image, "Tests", "LabelAttribute")
                      .Parent(mono_orvane_class_for_cpp_type(typeid(System::Attribute)))
                      .CppType<LabelAttribute>()
                      .Method<&LabelAttribute::Construct>(".ctor")
                      .Method<&LabelAttribute::ConstructOrdered>(".ctor")
                      .Method<&LabelAttribute::Refuse>(".ctor");
        m_Require =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "RequireComponent");
        m_SerializeField =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "SerializeField");
    }

    // The array holds references, so a slot is one pointer wide. The cast checks the element's C++
    // class before its fields are read.
    template<class T>
    static T& At(MonoArray* array, uintptr_t index)
    {
        auto* slot = reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), index));
        EXPECT_NE(dynamic_cast<T*>(*slot), nullptr) << "element " << index;
        return *dynamic_cast<T*>(*slot);
    }
    // There is one type object per class, so the result can be compared by pointer with what an
    // attribute stored.
    static MonoObject* TypeOf(MonoClass* klass) { return mono_type_get_object(mono_domain_get(), &klass->byvalType); }

    MonoClass* m_Label = nullptr;
    MonoClass* m_Require = nullptr;
    MonoClass* m_SerializeField = nullptr;
};

// Each declared attribute comes back as an object made by the constructor its arguments select,
// in declaration order; a filter keeps the class and its subclasses only.
TEST_F(AttributeConstructionTest, AttributesAreMadeByTheConstructorTheirArgumentsSelect)
{
    MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
    // Five declarations of three classes, mixed on purpose, so that both the order and the filter
    // can be checked. A class given as an argument reaches the constructor as its type object.
    MonoClass* declaring = ManagedClassBuilder(image, "Tests", "Declaring")
                               .Parent(mono_orvane_defaults().objectClass)
                               .Attribute(m_Label, {"first"})
                               .Attribute(m_Require, {m_Probe, nullptr})
                               .Attribute(m_SerializeField)
                               .Attribute(m_Label, {"second", 7})
                               .Attribute(m_Require, {m_Child, m_Probe, m_Child});

    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(declaring);
    MonoArray* all = mono_custom_attrs_construct(info);
    ASSERT_EQ(mono_array_length(all), 5u);
    EXPECT_EQ(At<LabelAttribute>(all, 0).m_Text, "first");
    // Still the starting value, so the constructor with the text alone was chosen.
    EXPECT_EQ(At<LabelAttribute>(all, 0).m_Order, -1);
    const auto& pair = At<OrvaneEngine::RequireComponent>(all, 1);
    EXPECT_EQ(pair.m_Type0.Get(), TypeOf(m_Probe));
    // This null was passed as the second argument. The third was not given at all, and its field
    // is null as well.
    EXPECT_EQ(pair.m_Type1.Get(), nullptr);
    EXPECT_EQ(pair.m_Type2.Get(), nullptr);
    // The check inside At is the whole test here, so the result is dropped.
    At<OrvaneEngine::SerializeField>(all, 2);
    EXPECT_EQ(At<LabelAttribute>(all, 3).m_Text, "second");
    EXPECT_EQ(At<LabelAttribute>(all, 3).m_Order, 7);

    MonoArray* required = mono_orvane_custom_attrs_construct_of(info, m_Require);
    // Two of the five remain. Index 1 is now the last declaration, the one with three types.
    ASSERT_EQ(mono_array_length(required), 2u);
    const auto& triple = At<OrvaneEngine::RequireComponent>(required, 1);
    EXPECT_EQ(triple.m_Type0.Get(), TypeOf(m_Child));
    EXPECT_EQ(triple.m_Type1.Get(), TypeOf(m_Probe));
    EXPECT_EQ(triple.m_Type2.Get(), TypeOf(m_Child));
    mono_custom_attrs_free(info);

    // Null information, as for something without attributes, gives an empty array, so callers need
    // no null check on the result.
    EXPECT_EQ(mono_array_length(mono_custom_attrs_construct(nullptr)), 0u);
    EXPECT_EQ(mono_array_length(mono_orvane_custom_attrs_construct_of(nullptr, m_Require)), 0u);
}

// Arguments no constructor takes, and a constructor that raises, fail the read as they would
// in managed code; the invoke around it hands the exception back.
TEST_F(AttributeConstructionTest, ArgumentsWithoutAConstructorOrARaisingConstructorFailTheRead)
{
    MonoImage* image = mono_orvane_register_image("RuntimeTests.dll");
    struct Case
    {
        const char* name;
        MonoClass* attribute;
        std::vector<MonoAttributeArgument> arguments;
        const char* exceptionClass;
    };
    // In turn: four types where RequireComponent stores three, a text where it takes types, a
    // number for an attribute that takes none, and a number that selects Refuse, which raises by
    // itself.
    const Case cases[] = {
        {"TooMany", m_Require, {m_Probe, m_Probe, m_Probe, m_Probe}, "MissingMethodException"},
        {"WrongKind", m_Require, {"Probe"}, "MissingMethodException"},
        {"NoConstructor", m_SerializeField, {1}, "MissingMethodException"},
        {"Raising", m_Label, {3}, "ArgumentException"},
    };
    for (const Case& c : cases)
    {
        // Each case declares a class under its own name, so the attribute of one case is not added
        // to another's class.
        MonoClass* declaring = ManagedClassBuilder(image, "Tests", c.name)
                                   .Parent(mono_orvane_defaults().objectClass)
                                   .Attribute(c.attribute, c.arguments);
        MonoCustomAttrInfo* info = mono_custom_attrs_from_class(declaring);
        try
        {
            // Called directly and not through an invoke, so the exception reaches this catch as a
            // C++ exception.
            mono_custom_attrs_construct(info);
            // Records the failure without leaving the test, so the information is still freed and
            // the other cases run.
            ADD_FAILURE() << c.name << ": nothing raised";
        }
        catch (const MonoException& raised)
        {
            // The cast is needed because the query takes a non-const object, while the exception
            // is caught by const reference.
            EXPECT_STREQ(mono_class_get_name(mono_object_get_class(const_cast<MonoException*>(&raised))),
                         c.exceptionClass)
                << c.name;
        }
        mono_custom_attrs_free(info);
    }
}
} // namespace
