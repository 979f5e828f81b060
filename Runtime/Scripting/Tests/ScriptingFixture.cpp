#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <unistd.h>

void RegisterClass_Material();
void RegisterUIClasses();
void RegisterClass_Font();

namespace ScriptingTesting
{
bool InvokeProbe::Throwing()
{
    throw System::ArgumentException("boom");
}

void InvokeProbe::Kinds(bool b, int i, float f, MonoString* s, MonoObject* o, const OrvaneEngine::Layout::Vector3& v,
                        MonoArray* a, ProbeMode e, long long l, void* p)
{
    seen = std::to_string(b) + " " + std::to_string(i) + " " + std::to_string(f) + " " + (s ? s->text : "null") + " " +
           (o == this ? "self" : "other") + " " + std::to_string(v.y) + " " + (a ? "array" : "null") + " " +
           std::to_string(static_cast<int>(e)) + " " + std::to_string(l) + " " + (p == this ? "ptr" : "?");
}

int InvokeProbe::StaticAnswer()
{
    ++s_StaticCalls;
    return 7;
}

void InvokeProbe::StaticThrow()
{
    ++s_StaticCalls;
    throw System::InvalidOperationException("static failure");
}

std::vector<ScriptExceptionRecord>& ScriptExceptions()
{
    static std::vector<ScriptExceptionRecord> s_Records;
    return s_Records;
}

namespace
{
void RecordScriptException(const StackTraceInfo& info, int context, int mode)
{
    ScriptExceptions().push_back({info.message, info.stackTrace, context, mode});
}

void (*s_ExtraEngineClasses)() = nullptr;

void RegisterScriptingTestEngineClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    if (s_ExtraEngineClasses != nullptr)
        s_ExtraEngineClasses();
    // The script Canvas fronts the engine's canvas, which needs its renderers' classes.
    RegisterClass_Material();
    RegisterUIClasses();
    // Script text generation lays out with engine fonts.
    RegisterClass_Font();
}
} // namespace

void SetExtraScriptingTestEngineClasses(void (*registration)())
{
    s_ExtraEngineClasses = registration;
}

void ScriptingTest::SetUp()
{
    ResetManagedRuntimeForTests();
    ResetScriptingThreadAttachmentsForTests();
    RegisterManagedEngineAssembly();
    mono_thread_attach(mono_domain_get());
    ScriptExceptions().clear();
    Scripting::SetLogExceptionObserverForTests(&RecordScriptException);

    // The probes live in the engine library so that lookups by class name find them.
    m_TestImage = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    ManagedClassBuilder(m_TestImage, "Tests", "ProbeMode").Enum(int32).CppType<ProbeMode>();
    ManagedClassBuilder probe(m_TestImage, "OrvaneEngine", "InvokeProbe");
    probe.Parent(monoBehaviour)
        .CppType<InvokeProbe>()
        .Method<&InvokeProbe::Throwing>("Throwing")
        .Method<&InvokeProbe::Truthy>("Truthy")
        .Method<&InvokeProbe::Answer>("Answer")
        .Method<&InvokeProbe::Update>("Update")
        .Method<&InvokeProbe::NoParams>("NoParams")
        .Method<&InvokeProbe::Three>("Three")
        .Method<&InvokeProbe::TakesProbe>("TakesProbe")
        .Method<&InvokeProbe::Kinds>("Kinds")
        .Method<&InvokeProbe::StaticAnswer>("StaticAnswer")
        .Method<&InvokeProbe::StaticThrow>("StaticThrow");
    m_InvokeProbe = probe;
    m_OtherProbe =
        ManagedClassBuilder(m_TestImage, "OrvaneEngine", "OtherProbe").Parent(monoBehaviour).CppType<OtherProbe>();
    InvokeProbe::s_StaticCalls = 0;
}

void ScriptingTest::TearDown()
{
    Scripting::SetLogExceptionObserverForTests(nullptr);
    ClearCoreScriptingClasses();
    ResetModuleScriptingClassesForTests();
    ResetScriptingThreadAttachmentsForTests();
    ResetManagedRuntimeForTests();
}

MonoClass* ScriptingTest::ClassNamed(const char* nameSpace, const char* name) const
{
    for (const char* image : {"mscorlib.dll", "OrvaneEngine.dll"})
        if (MonoClass* klass = mono_class_from_name(mono_orvane_image_loaded(image), nameSpace, name))
            return klass;
    return nullptr;
}

void ScriptingManagerTest::SetUp()
{
    ScriptingTest::SetUp();
    ObjectModelTesting::StartObjectModel(&RegisterScriptingTestEngineClasses);
    m_Manager = InstallTestScriptingManager();
}

ScriptingManager* InstallTestScriptingManager()
{
    auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
    Object::CalculateCachedClassID(manager);
    Object::AllocateAndAssignInstanceID(manager);
    SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
    FillCommonScriptingClasses(manager->GetCommonClasses());
    manager->RebuildClassIDToScriptingClass();
    // The engine library of these tests holds few of the table's classes: not a fault here.
    CapturedLog missingCoreEntries;
    FillCoreScriptingClasses();
    return manager;
}

void ScriptingManagerTest::TearDown()
{
    // The objects are deleted without their destruction protocol: engine canvases and their
    // renderers let go of each other first.
    UI::ReleaseAllCanvasesForTests();
    ObjectModelTesting::StopObjectModel(); // deletes the manager with every other object
    m_Manager = nullptr;
    ScriptingTest::TearDown();
}

MonoManagerTest::MonoManagerTest() = default;
MonoManagerTest::~MonoManagerTest() = default;

void MonoManagerTest::SetUp()
{
    ScriptingTest::SetUp();
    RegisterManagedEngineAssemblyDescriptors(m_TestImage);
    m_FileSystem = std::make_unique<ScopedFileSystem>();
    m_Folder = std::make_unique<TemporaryFolder>();
    m_Folder->MakeDirectory("Managed");
    char previous[4096];
    m_PreviousFolder = getcwd(previous, sizeof(previous)) != nullptr ? previous : "";
    ASSERT_EQ(chdir(m_Folder->Path().c_str()), 0);
    ObjectModelTesting::StartObjectModel(&RegisterScriptingTestEngineClasses);
    m_Manager = ORVANE_NEW(MonoManager, kMemManager)(kMemManager, kCreateObjectDefault);
    Object::CalculateCachedClassID(m_Manager);
    Object::AllocateAndAssignInstanceID(m_Manager);
    // Installed as the global-manager loader installs it.
    SetManagerPtrInContext(ManagerContext::kScriptingManager, m_Manager);
}

void MonoManagerTest::TearDown()
{
    ObjectModelTesting::StopObjectModel();
    m_Manager = nullptr;
    if (!m_PreviousFolder.empty())
    {
        EXPECT_EQ(chdir(m_PreviousFolder.c_str()), 0);
    }
    m_Folder.reset();
    m_FileSystem.reset();
    ResetMonoRuntimeForTests();
    ScriptingTest::TearDown();
}

void MonoManagerTest::WriteAssemblyFile(const std::string& name) const
{
    m_Folder->Write("Managed/" + name, "MZ");
}
} // namespace ScriptingTesting
