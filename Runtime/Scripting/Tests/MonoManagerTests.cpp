#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/StackTraceInfo.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Scripting/Tests/StoredDataWriter.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace ScriptingTesting
{
namespace
{
using namespace ObjectTransferTesting;

constexpr const char* kEngineFile = "OrvaneEngine.dll";
constexpr const char* kScriptFile = "Assembly-CSharp.dll";

class MonoManagerAssemblyTest : public MonoManagerTest
{
protected:
    void SetUp() override
    {
        MonoManagerTest::SetUp();
        m_ScriptImage = mono_orvane_register_image(kScriptFile);
        MonoClass* behaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        m_Mover = ManagedClassBuilder(m_ScriptImage, "Game", "Mover").Parent(behaviour);
        m_OtherMover = ManagedClassBuilder(m_ScriptImage, "Game2", "Mover").Parent(behaviour);
        m_PluginImage = mono_orvane_register_image("Plugins.dll");
        m_Helper = ManagedClassBuilder(m_PluginImage, "Tools", "Helper").Parent(behaviour);
    }

    // Names the three usual assemblies and writes the engine's and the script's files.
    int ReloadWithEngineAndScript()
    {
        m_Manager->SetAssemblyNames({kEngineFile, "OrvaneEditor.dll", kScriptFile});
        WriteAssemblyFile(kEngineFile);
        WriteAssemblyFile(kScriptFile);
        return m_Manager->ReloadAssembly();
    }

    MonoScript* MakeScript(const char* className, const char* nameSpace, const char* assembly)
    {
        auto* script = Produce<MonoScript>();
        script->InitializeAndRegisterScript("", className, nameSpace, assembly, false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        return script;
    }

    MonoImage* m_ScriptImage = nullptr;
    MonoImage* m_PluginImage = nullptr;
    MonoClass* m_Mover = nullptr;
    MonoClass* m_OtherMover = nullptr;
    MonoClass* m_Helper = nullptr;
};

TEST_F(MonoManagerAssemblyTest, ReloadLoadsTheListedAssembliesWhoseFilesExist)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> files;
        int result;
        std::vector<bool> loaded; // by assembly index
        std::vector<std::string> logged;
        std::vector<std::string> notLogged;
    };
    const std::string unlinkedError = "Loading script assembly \"Managed/Unlinked.dll\" failed!";
    const Case cases[] = {
        {"engine and script files, editor slot empty",
         {kEngineFile, "OrvaneEditor.dll", kScriptFile},
         {kEngineFile, kScriptFile},
         MonoManager::kEverythingLoaded,
         {true, false, true},
         {"Begin MonoManager ReloadAssembly", "- Completed reload, in "},
         {"failed", "Couldn't"}},
        {"a missing script file is skipped silently",
         {kEngineFile, "", kScriptFile, "Plugins.dll"},
         {kEngineFile, kScriptFile},
         MonoManager::kEverythingLoaded,
         {true, false, true, false},
         {},
         {"failed", "Plugins"}},
        {"a file without a linked module",
         {kEngineFile, "", "Unlinked.dll", kScriptFile},
         {kEngineFile, "Unlinked.dll", kScriptFile},
         MonoManager::kFailedLoadingScriptAssemblies,
         {true, false, false, true},
         {"Failed loading assembly Managed/Unlinked.dll", unlinkedError},
         {}},
        {"no engine assembly",
         {kEngineFile, "", kScriptFile},
         {kScriptFile},
         MonoManager::kFailedLoadingEngineOrEditorAssemblies,
         {false, false, false},
         {"Loading script assembly \"Managed/OrvaneEngine.dll\" failed!"},
         {"Completed reload"}},
        {"no assemblies at all", {}, {}, MonoManager::kEverythingLoaded, {}, {}, {"failed"}},
    };
    for (const Case& c : cases)
    {
        MonoManagerTest::TearDown();
        MonoManagerAssemblyTest::SetUp();
        m_Manager->SetAssemblyNames(c.names);
        for (const std::string& file : c.files)
            WriteAssemblyFile(file);
        CapturedLog log;
        EXPECT_EQ(m_Manager->ReloadAssembly(), c.result) << c.what;
        for (size_t i = 0; i < c.loaded.size(); ++i)
            EXPECT_EQ(m_Manager->GetScriptImage(int(i)) != nullptr, c.loaded[i]) << c.what << " index " << i;
        for (const std::string& text : c.logged)
            EXPECT_EQ(log.Count(text), 1u) << c.what << ": " << text << "\n" << log.Text();
        for (const std::string& text : c.notLogged)
            EXPECT_FALSE(log.Contains(text)) << c.what << ": " << text << "\n" << log.Text();
        if (c.result == MonoManager::kFailedLoadingEngineOrEditorAssemblies)
        {
            // Nothing resolves, so a script asset gets the missing-script kind.
            MonoScript* script = MakeScript("MonoBehaviour", "OrvaneEngine", kEngineFile);
            EXPECT_EQ(script->GetScriptType(), kScriptTypeNothingAssigned) << c.what;
            EXPECT_EQ(m_Manager->GetClassIDTableSize(), 0) << c.what;
        }
    }
}

TEST_F(MonoManagerAssemblyTest, ASecondReloadLogsItsErrorAndReloads)
{
    ASSERT_EQ(ReloadWithEngineAndScript(), MonoManager::kEverythingLoaded);
    MonoImage* engine = m_Manager->GetScriptImage(MonoManager::kEngineAssembly);
    CapturedLog log;
    // The awake reloads whatever its mode.
    m_Manager->AwakeFromLoad(AwakeFromLoadMode(3));
    EXPECT_EQ(log.Count("Reload Assembly may not be called multiple times in the player"), 1u);
    EXPECT_EQ(log.Count("- Completed reload"), 1u);
    EXPECT_EQ(m_Manager->GetScriptImage(MonoManager::kEngineAssembly), engine);
    EXPECT_EQ(m_Manager->GetScriptImage(2), m_ScriptImage);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(m_ScriptImage), 2);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(m_PluginImage), -1);
}

TEST_F(MonoManagerAssemblyTest, ClassesAreFoundByAssemblyName)
{
    m_Manager->SetAssemblyNames({kEngineFile, "", kScriptFile, "Plugins.dll"});
    WriteAssemblyFile(kEngineFile);
    WriteAssemblyFile(kScriptFile);
    ASSERT_EQ(m_Manager->ReloadAssembly(), MonoManager::kEverythingLoaded);
    // Not listed under this name: an assembly the runtime has loaded.
    m_Manager->SetAssemblyNames({kEngineFile, "", kScriptFile, "Missing.dll"});
    MonoClass* systemString = ClassNamed("System", "String");
    struct Case
    {
        const char* className;
        const char* nameSpace;
        const char* assembly;
        MonoClass* expected;
    } cases[] = {
        {"String", "System", "mscorlib.dll", systemString},
        {"Mover", "Game", kScriptFile, m_Mover},
        {"Mover", "Game2", kScriptFile, m_OtherMover},
        {"Mover", "", kScriptFile, nullptr},
        {"Helper", "Tools", "Plugins.dll", m_Helper},
        {"Helper", "Tools", "Plugins", m_Helper},
        {"Helper", "Tools", "Nowhere.dll", nullptr},
        {"Helper", "Tools", "Missing.dll", nullptr},
        {"Helper", "Tools", "", nullptr},
        {"MonoBehaviour", "OrvaneEngine", kEngineFile, ClassNamed("OrvaneEngine", "MonoBehaviour")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->GetMonoClassWithAssemblyName(c.className, c.nameSpace, c.assembly), c.expected)
            << c.className << " in " << c.assembly;
    EXPECT_EQ(m_Manager->GetMonoClass("String", "System"), systemString);
    EXPECT_EQ(m_Manager->GetMonoClass("Mover", "Game2"), m_OtherMover);
    EXPECT_EQ(m_Manager->GetMonoClass("Helper", "Tools"), nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromAssemblyName(kScriptFile), 2);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromAssemblyName("assembly-csharp.dll"), -1);

    MonoScript* script = MakeScript("Mover", "Game", kScriptFile);
    EXPECT_EQ(script->GetClass(), m_Mover);
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
}

TEST_F(MonoManagerAssemblyTest, RuntimeScriptsAreFoundByClassNameAndClassAndDroppedWhenUnloaded)
{
    ASSERT_EQ(ReloadWithEngineAndScript(), MonoManager::kEverythingLoaded);
    MonoScriptManager& registry = m_Manager->GetMonoScriptManager();
    MonoScript* first = MakeScript("Mover", "Game", kScriptFile);
    MonoScript* second = MakeScript("Mover", "Game2", kScriptFile);
    first->InitializeAndRegisterScript("", "Mover", "Game", kScriptFile, false); // registered once
    ASSERT_EQ(registry.GetScripts().size(), 2u);
    // Run-time objects count down: the later one has the lower instance ID.
    ASSERT_LT(second->GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(registry.FindRuntimeScript("Mover"), second);
    EXPECT_EQ(registry.FindRuntimeScript("Game.Mover"), nullptr);
    EXPECT_EQ(registry.FindRuntimeScript(m_Mover), first);
    EXPECT_EQ(registry.FindRuntimeScript(m_OtherMover), second);
    EXPECT_EQ(registry.FindRuntimeScript(static_cast<ScriptingClassPtr>(nullptr)), nullptr);

    delete_object_internal(second);
    EXPECT_EQ(registry.FindRuntimeScript("Mover"), first);
    EXPECT_EQ(registry.GetScripts().size(), 1u);

    MonoScript* created = CreateMonoScriptFromScriptingType(m_Helper);
    EXPECT_EQ(registry.FindRuntimeScript(m_Helper), created);
    EXPECT_EQ(created->GetAssemblyName(), "Plugins.dll");
}

int gUnhandledExceptionCatchers = 0;
std::string gProjectFolder;
int gDomainReloads = 0;

MonoObject* CountUnhandledExceptionCatcher(MonoMethod*, MonoObject*, void**)
{
    ++gUnhandledExceptionCatchers;
    return nullptr;
}

MonoObject* RecordProjectFolder(MonoMethod*, MonoObject*, void** arguments)
{
    gProjectFolder = static_cast<MonoString*>(arguments[0])->text;
    return nullptr;
}

void CountDomainReload()
{
    ++gDomainReloads;
}

TEST_F(MonoManagerAssemblyTest, AReloadTellsTheEngineLibraryAndTheReloadListeners)
{
    MonoClass* handler = ClassNamed("OrvaneEngine", "UnhandledExceptionHandler");
    MonoClass* stackTrace = ClassNamed("OrvaneEngine", "StackTraceUtility");
    scripting_class_get_method_from_name(handler, "RegisterUECatcher", -1).method->invoker =
        &CountUnhandledExceptionCatcher;
    scripting_class_get_method_from_name(stackTrace, "SetProjectFolder", -1).method->invoker = &RecordProjectFolder;
    gUnhandledExceptionCatchers = 0;
    gProjectFolder.clear();
    gDomainReloads = 0;
    GlobalCallbacks::Get().didReloadMonoDomain.Register(&CountDomainReload);

    ASSERT_EQ(ReloadWithEngineAndScript(), MonoManager::kEverythingLoaded);
    // Once per load that reached the engine library: the first load, not the scripts' one.
    EXPECT_EQ(gUnhandledExceptionCatchers, 1);
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    EXPECT_EQ(gProjectFolder, std::string(folder) + "/");
    EXPECT_EQ(gDomainReloads, 1);

    // Script assets still alive at a reload are reported; the reload goes on.
    MakeScript("Mover", "Game", kScriptFile);
    CapturedLog log;
    EXPECT_EQ(m_Manager->ReloadAssembly(), MonoManager::kEverythingLoaded);
    EXPECT_EQ(log.Count("Object::FindAnyObjectOfType<MonoScript> ()"), 1u);
    EXPECT_FALSE(log.Contains("FindAnyObjectOfType<MonoBehaviour>"));
    EXPECT_EQ(gDomainReloads, 2);
    GlobalCallbacks::Get().didReloadMonoDomain.Unregister(&CountDomainReload);
}

MonoObject* StripEveryFrame(MonoMethod*, MonoObject*, void**)
{
    return mono_string_new_wrapper("stripped");
}

MonoObject* FailToStrip(MonoMethod*, MonoObject*, void**)
{
    throw System::InvalidOperationException("cannot strip");
}

TEST_F(MonoManagerAssemblyTest, StackTracesArePostprocessedByTheEngineLibrary)
{
    const std::string trace = "Game.Mover:Update () (at Assets/Mover.cs:12)\n";
    std::string stripped;
    PostprocessStacktrace(trace.c_str(), stripped);
    EXPECT_EQ(stripped, trace) << "before the engine library is loaded";

    ASSERT_EQ(ReloadWithEngineAndScript(), MonoManager::kEverythingLoaded);
    MonoMethod* postprocess = GetCoreScriptingClasses().stackTraceUtilityPostprocessStacktrace.method;
    ASSERT_NE(postprocess, nullptr);
    PostprocessStacktrace(trace.c_str(), stripped);
    EXPECT_EQ(stripped, trace);
    postprocess->invoker = &StripEveryFrame;
    PostprocessStacktrace(trace.c_str(), stripped);
    EXPECT_EQ(stripped, "stripped");
    postprocess->invoker = &FailToStrip;
    CapturedLog log;
    PostprocessStacktrace(trace.c_str(), stripped);
    EXPECT_EQ(stripped, trace);
    EXPECT_EQ(log.Count("Failed to postprocess stacktrace"), 1u);
    EXPECT_FALSE(log.Contains("cannot strip"));
}

// The manager as data of version 1 stored it.
struct VersionOneMonoManagerData
{
    std::set<PPtr<MonoScript>> m_Scripts;
    std::vector<std::string> m_AssemblyNames;
    std::set<std::string> m_CustomDlls;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_CustomDlls, "m_CustomDlls");
    }
};

TEST_F(MonoManagerAssemblyTest, VersionOneNamesTakeTheEngineAssemblyAndTheCustomAssemblies)
{
    struct Case
    {
        std::vector<std::string> names;
        std::set<std::string> custom;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Engine", "Editor"}, {"Zed.dll", "Alpha.dll"}, {kEngineFile, "", "Alpha.dll", "Zed.dll"}},
        {{"Engine", "Editor", "Alpha.dll"}, {"Alpha.dll", "Beta.dll"}, {kEngineFile, "", "Alpha.dll", "Beta.dll"}},
        {{"Solo.dll"}, {"Alpha.dll"}, {"Solo.dll", "Alpha.dll"}},
    };
    for (const Case& c : cases)
    {
        VersionOneMonoManagerData old;
        old.m_AssemblyNames = c.names;
        old.m_CustomDlls = c.custom;
        TypeTree tree;
        const dynamic_array<uint8_t> bytes = WriteStoredData(old, "MonoManager", tree);

        SafeReadObject(*m_Manager, tree, bytes);
        EXPECT_EQ(m_Manager->GetAssemblyNames(), c.expected) << c.names.size();
    }
}

TEST_F(MonoManagerAssemblyTest, RoundTripsItsScriptsAndAssemblyNames)
{
    MonoScript* script = Produce<MonoScript>();
    m_Manager->GetMonoScriptManager().RegisterRuntimeScript(*script);
    m_Manager->SetAssemblyNames({kEngineFile, "", kScriptFile});
    MonoManager& source = *m_Manager;
    const int scriptID = script->GetInstanceID();
    ExpectRoundTripsAllWays<MonoManager>(
        source, [] { return Produce<MonoManager>(); },
        [&](MonoManager& read)
        {
            EXPECT_EQ(read.GetAssemblyNames(), (std::vector<std::string>{kEngineFile, "", kScriptFile}));
            ASSERT_EQ(read.GetMonoScriptManager().GetScripts().size(), 1u);
            EXPECT_EQ(read.GetMonoScriptManager().GetScripts().begin()->GetInstanceID(), scriptID);
        });
    TypeTree tree;
    GenerateObjectTree(source, tree);
    EXPECT_STREQ(tree.Root().Type(), "MonoManager");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_STREQ(FindNode(tree.Root(), "m_Scripts").Type(), "set");
    EXPECT_STREQ(FindNode(tree.Root(), "m_AssemblyNames").Type(), "vector");
}

TEST_F(MonoManagerAssemblyTest, CoreClassesFillWithoutErrorsAndAreRebuiltOnReload)
{
    CapturedLog log;
    ASSERT_EQ(ReloadWithEngineAndScript(), MonoManager::kEverythingLoaded);
    EXPECT_FALSE(log.Contains("Unable to find")) << log.Text();
    ASSERT_NE(GetCoreScriptingClassesPtr(), nullptr);
    EXPECT_EQ(GetCoreScriptingClassesEntryCount(), 122);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(core.monoBehaviour, ClassNamed("OrvaneEngine", "MonoBehaviour"));
    EXPECT_NE(core.gameCenterPlatform, nullptr);
    EXPECT_FALSE(core.setupCoroutineInvokeMoveNext.IsNull());
    EXPECT_FALSE(core.stackTraceUtilityPostprocessStacktrace.IsNull());
    EXPECT_EQ(core.wWW, nullptr); // optional and absent
    EXPECT_EQ(core.imageEffectOpaque, nullptr);

    // A domain reload clears the table and fills it again from what is loaded now.
    ManagedClassBuilder(m_TestImage, "OrvaneEngine", "WWW").Parent(ClassNamed("System", "Object"));
    ClearCommonScriptingClasses(m_Manager->GetCommonClasses());
    FillCommonScriptingClasses(m_Manager->GetCommonClasses());
    EXPECT_EQ(GetCoreScriptingClasses().wWW, ClassNamed("OrvaneEngine", "WWW"));
    m_Manager->ReloadAssembly();
    EXPECT_EQ(GetCoreScriptingClasses().wWW, ClassNamed("OrvaneEngine", "WWW"));
    EXPECT_FALSE(log.Contains("Unable to find")) << log.Text();
}

TEST_F(MonoManagerTest, ASecondManagerMadeAndDeletedLeavesTheInstalledOneInItsSlot)
{
    ASSERT_EQ(GetMonoManagerPtr(), m_Manager);
    Object* other = Object::Produce(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault);
    EXPECT_EQ(GetMonoManagerPtr(), m_Manager) << "making a manager does not install it";
    delete_object_internal(other);
    EXPECT_EQ(GetMonoManagerPtr(), m_Manager);
}
} // namespace
} // namespace ScriptingTesting
