#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/StackTraceInfo.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"

#include <functional>

namespace ScriptingTesting
{
namespace
{
using ScriptingUtilityTest = ScriptingManagerTest;

TEST_F(ScriptingUtilityTest, StringsAreNeverNullAndConvertTheSameWayOnBothPaths)
{
    for (const char* refused : {"\xC0\xAF", "\xE2\x82", static_cast<const char*>(nullptr)})
    {
        ScriptingStringPtr string = scripting_string_new(refused);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(scripting_cpp_string_for(string), "");
    }
    EXPECT_EQ(scripting_cpp_string_for(nullptr), "");
    const std::string texts[] = {std::string(256, 'a'), std::string(257, 'a'), std::string(10, 'a') + "\xC3\xA9",
                                 "ab\0cd"};
    for (const std::string& text : texts)
        EXPECT_EQ(scripting_cpp_string_for(scripting_string_new(text)), text) << text.size();
}

TEST_F(ScriptingUtilityTest, ICallStringCutsAtTheFirstNul)
{
    ICallString call{scripting_string_new(std::string("ab\0cd", 5))};
    EXPECT_FALSE(call.IsNull());
    EXPECT_EQ(call.Length(), 5);
    EXPECT_EQ(call.AsUTF8(), "ab");
    EXPECT_EQ(static_cast<std::string>(call), "ab");
    ICallString none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.AsUTF8(), "");
}

TEST_F(ScriptingUtilityTest, RaisersThrowTheirClassWithTheirMessage)
{
    struct Case
    {
        std::function<void()> raise;
        const char* nameSpace;
        const char* className;
        std::string message;
    };
    const std::string longText(6000, 'x');
    const Case cases[] = {
        {[] { Scripting::RaiseMonoException("engine %d", 1); }, "OrvaneEngine", "OrvaneException", "engine 1"},
        {[] { Scripting::RaiseOutOfRangeException("index %d", 9); }, "System", "IndexOutOfRangeException", "index 9"},
        {[] { Scripting::RaiseNullException("%s", "gone"); }, "System", "NullReferenceException", "gone"},
        {[] { Scripting::RaiseArgumentException("bad"); }, "System", "ArgumentException", "bad"},
        {[] { Scripting::RaiseInvalidOperationException("state"); }, "System", "InvalidOperationException", "state"},
        {[] { Scripting::RaiseSecurityException("denied"); }, "System.Security", "SecurityException", "denied"},
        {[] { Scripting::RaiseObjectDisposedException("Texture"); }, "System", "ObjectDisposedException", "Texture"},
        {[] { Scripting::RaiseArgumentNullException("target"); }, "System", "ArgumentNullException",
         "Value cannot be null.\nParameter name: target"},
        {[] { Scripting::RaiseNullExceptionObject(nullptr); }, "System", "NullReferenceException", ""},
        {[] { Scripting::RaiseIfNull(static_cast<int*>(nullptr)); }, "System", "NullReferenceException", "(null)"},
        {[&longText] { Scripting::RaiseArgumentException("%s", longText.c_str()); }, "System", "ArgumentException",
         std::string(5119, 'x')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        try
        {
            c.raise();
            ADD_FAILURE() << "the raiser returned";
        }
        catch (MonoException& exception)
        {
            MonoClass* klass = scripting_object_get_class(&exception);
            EXPECT_STREQ(scripting_class_get_namespace(klass), c.nameSpace);
            EXPECT_STREQ(scripting_class_get_name(klass), c.className);
            EXPECT_EQ(exception.GetMessage(), c.message);
        }
    }
    int value = 3;
    EXPECT_EQ(Scripting::RaiseIfNull(&value), &value);
}

TEST_F(ScriptingUtilityTest, FileAndLineComeFromTheFirstUsableFrame)
{
    ScopedFileSystem fileSystem;
    struct Case
    {
        const char* trace;
        const char* currentDirectory;
        const char* path;
        int line;
    };
    const Case cases[] = {
        {"Foo:Update () no frames here", "", "", 0},
        {"Foo:Update () (at Assets/Game/Foo:42)\n", "", "Assets/Game/Foo", 42},
        {"Foo:Update () (at Assets\\Game\\Foo.cs:7)\n", "", "Assets/Game/Foo.cs", 7},
        {"A () (at C:\\Build\\Lib.cs:10)\nB () (at Assets/B.cs:20)\n", "/work/project", "Assets/B.cs", 20},
        {"A () (at C:\\Build\\Lib.cs:10)\nB () (at D:/Other.cs:20)\n", "/work/project", "C:/Build/Lib.cs", 10},
        {"A () (at C:/proj/A.cs:5)\nB () (at Assets/B.cs:6)\n", "C:/proj", "C:/proj/A.cs", 5},
        {"(at NoColonAnywhere)", "", "", 0},
        {"(at", "", "", 0},
    };
    for (const Case& c : cases)
    {
        File::SetCurrentDirectory(c.currentDirectory);
        int line = 0;
        std::string path;
        ExceptionToLineAndPath(c.trace, line, path);
        EXPECT_EQ(path, c.path) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
    File::SetCurrentDirectory("");
}

TEST_F(ScriptingUtilityTest, NoFileAndLineWithoutAFileSystem)
{
    if (FileSystemIsMounted())
        GTEST_SKIP() << "another test keeps a file system mounted";
    int line = 0;
    std::string path;
    ExceptionToLineAndPath("Foo () (at Assets/Foo.cs:3)", line, path);
    EXPECT_EQ(path, "");
    EXPECT_EQ(line, 0);
}

TEST_F(ScriptingUtilityTest, Utf16Helpers)
{
    const uint16_t units[] = {'a', 'b', 0xE9};
    char bytes[4] = {};
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(bytes, units, 3));
    EXPECT_STREQ(bytes, "ab");
    EXPECT_TRUE(IsUtf16InAsciiRange(units, 2));
    EXPECT_FALSE(IsUtf16InAsciiRange(units, 3));
    EXPECT_TRUE(IsUtf16InAsciiRange(units, 0));
    const uint16_t text[] = {'h', 0xE9, 0};
    EXPECT_EQ(scripting_cpp_string_for(MonoStringNewUTF16(text)), "h\xC3\xA9");
    const uint16_t broken[] = {0xDC00, 0};
    ScriptingStringPtr empty = MonoStringNewUTF16(broken);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(scripting_cpp_string_for(empty), "");
}

TEST_F(ScriptingUtilityTest, OnlyTheCoreLibraryGenericListHasABackingArrayField)
{
    MonoClass* list = ClassNamed("System.Collections.Generic", "List`1");
    ASSERT_NE(list, nullptr);
    ScriptingFieldPtr items = Scripting::BackingArrayFieldForListOfT(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(scripting_field_get_name(items), "_items");
    EXPECT_EQ(scripting_type_get_type(scripting_field_get_type(items)), MONO_TYPE_SZARRAY);

    MonoClass* derived = ManagedClassBuilder(m_TestImage, "Tests", "DerivedList").Parent(list);
    MonoClass* lookalike = ManagedClassBuilder(m_TestImage, "System.Collections.Generic", "List`1");
    EXPECT_EQ(Scripting::BackingArrayFieldForListOfT(derived), nullptr);
    EXPECT_EQ(Scripting::BackingArrayFieldForListOfT(lookalike), nullptr);
    EXPECT_TRUE(Scripting::IsSystemCollectionsGenericList(list));
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericList(lookalike));
}

TEST_F(ScriptingUtilityTest, FieldHelpers)
{
    ManagedClassBuilder(m_InvokeProbe)
        .AddField({"m_Mode", MONO_TYPE_VALUETYPE, ClassNamed("Tests", "ProbeMode"),
                   ORVANE_SCRIPT_FIELD_OFFSET(InvokeProbe, m_Mode), FIELD_ATTRIBUTE_PRIVATE});
    ScriptingFieldPtr mode = scripting_class_get_field_from_name(m_InvokeProbe, "m_Mode");
    EXPECT_EQ(Scripting::ErrorMessageForUnsupportedEnumField(mode),
              "Unsupported enum type 'Tests.ProbeMode' used for field 'm_Mode' in class 'InvokeProbe'");
    EXPECT_EQ(FieldTypeOf(mode), ClassNamed("Tests", "ProbeMode"));
    EXPECT_FALSE(IsMonoFieldPublic(scripting_field_get_flags(mode)));
    EXPECT_TRUE(IsMonoFieldPublic(FIELD_ATTRIBUTE_PUBLIC | FIELD_ATTRIBUTE_STATIC));

    InvokeProbe probe;
    probe.m_Mode = ProbeMode::kOn;
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&probe) + scripting_field_get_offset(mode)), 3);
}

TEST_F(ScriptingUtilityTest, WrapperFieldsAndObjectArrays)
{
    ScriptingObjectPtr wrapper = scripting_object_new(ClassNamed("OrvaneEngine", "Object"));
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(nullptr), 0);
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, -14);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), -14);
    ScriptingFieldPtr instanceID =
        scripting_class_get_field_from_name(ClassNamed("OrvaneEngine", "Object"), "m_InstanceID");
    EXPECT_EQ(*reinterpret_cast<int*>(reinterpret_cast<char*>(wrapper) + scripting_field_get_offset(instanceID)), -14);

    ScriptingArrayPtr strings = scripting_array_new(ClassNamed("System", "String"), 8, 3);
    ASSERT_NE(strings, nullptr);
    Scripting::SetScriptingArrayStringElementImpl(strings, 2, scripting_string_new("two"));
    EXPECT_EQ(scripting_cpp_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(strings, 2)), "two");
    EXPECT_EQ(Scripting::GetScriptingArrayStringElementNoRefImpl(strings, 0), nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(Scripting::GetScriptingArrayObjectElementImpl(strings, 2)) -
                  reinterpret_cast<char*>(Scripting::GetScriptingArrayObjectElementImpl(strings, 0)),
              16);
    EXPECT_EQ(mono_array_length_safe(nullptr), 0);
    EXPECT_EQ(mono_array_length_safe(strings), 3);
    EXPECT_EQ(scripting_array_new(ClassNamed("System", "String"), 8, -1), nullptr);
    ScriptingArrayPtr cube = scripting_array_new_3d(ClassNamed("System", "Byte"), 1, 2, 3, 4);
    EXPECT_EQ(scripting_array_length(cube), 24);
}

struct ThrowingConstructor : MonoObject
{
    void Construct() { throw System::InvalidOperationException("constructor failed"); }
};

TEST_F(ScriptingUtilityTest, DefaultConstructionLogsWhatGoesWrong)
{
    MonoClass* throwing = ManagedClassBuilder(m_TestImage, "Tests", "ThrowingConstructor")
                              .Parent(ClassNamed("System", "Object"))
                              .CppType<ThrowingConstructor>()
                              .Method<&ThrowingConstructor::Construct>(".ctor");
    ScriptingObjectPtr object = scripting_object_new(throwing);
    Scripting::RuntimeObjectInitLogException(object);
    ASSERT_EQ(ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptExceptions()[0].message, "InvalidOperationException: constructor failed");

    // A class without a constructor reports no exception.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(object);
    scripting_object_invoke_default_constructor(scripting_object_new(m_OtherProbe), &exception);
    EXPECT_EQ(exception, nullptr);

    // A method whose signature cannot be loaded is reported and passed over.
    ManagedClassBuilder::MethodSpec broken{"Broken"};
    broken.hasSignature = false;
    ManagedClassBuilder(m_OtherProbe).AddMethod(broken);
    {
        CapturedLog log;
        scripting_object_invoke_default_constructor(scripting_object_new(m_OtherProbe), &exception);
        EXPECT_TRUE(log.Contains("Error looking up signature for method OtherProbe.Broken")) << log.Text();
        ScriptExceptions().clear();
        EXPECT_TRUE(scripting_class_get_method_from_name(m_OtherProbe, "Broken", -1).IsNull());
        EXPECT_TRUE(scripting_produce_method_from_backend(m_OtherProbe->methods.back().get()).IsNull());
        ASSERT_EQ(ScriptExceptions().size(), 1u);
        EXPECT_NE(ScriptExceptions()[0].message.find("MissingMethodException"), std::string::npos);
    }

    // Off an attached thread the constructor is not run.
    mono_thread_detach(mono_thread_current());
    CapturedLog log;
    ScriptExceptions().clear();
    Scripting::RuntimeObjectInitLogException(scripting_object_new(throwing));
    EXPECT_TRUE(log.Contains("Thread is not attached to scripting runtime")) << log.Text();
    EXPECT_TRUE(ScriptExceptions().empty());
}
} // namespace
} // namespace ScriptingTesting
