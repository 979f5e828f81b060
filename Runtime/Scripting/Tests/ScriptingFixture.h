#pragma once
// Test fixtures of the scripting layer. ScriptingTest brings the runtime up with the core
// library, the engine assembly and a few test script classes, the calling thread attached,
// the logging of script exceptions recorded. ScriptingManagerTest adds the object model and
// a loaded scripting manager (common classes, class tables, core classes).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/StackTraceInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ScriptingManager;
class MonoManager;
class ScopedFileSystem;
class TemporaryFolder;

namespace ScriptingTesting
{
enum class ProbeMode : int32_t
{
    kOff = 0,
    kOn = 3,
};

// A behaviour whose methods record what they were called with.
struct InvokeProbe : OrvaneEngine::MonoBehaviour
{
    bool Throwing();
    bool Truthy() { return true; }
    int Answer() { return 42; }
    void Update() { ++calls; }
    void NoParams() { ++calls; }
    void Three(int, int, int) { ++calls; }
    void TakesProbe(InvokeProbe*) { ++calls; }
    void Kinds(bool b, int i, float f, MonoString* s, MonoObject* o, const OrvaneEngine::Layout::Vector3& v,
               MonoArray* a, ProbeMode e, long long l, void* p);
    static int StaticAnswer();
    static void StaticThrow();

    int calls = 0;
    ProbeMode m_Mode = ProbeMode::kOff;
    std::string seen; // what Kinds received
    static inline int s_StaticCalls = 0;
};

// Another behaviour class, unrelated to InvokeProbe.
struct OtherProbe : OrvaneEngine::MonoBehaviour
{
};

struct ScriptExceptionRecord
{
    std::string message;
    std::string stackTrace;
    int context;
    int mode;
};
std::vector<ScriptExceptionRecord>& ScriptExceptions();

class ScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    MonoClass* ClassNamed(const char* nameSpace, const char* name) const;

    MonoImage* m_TestImage = nullptr;
    MonoClass* m_InvokeProbe = nullptr;
    MonoClass* m_OtherProbe = nullptr;
};

// A scripting manager in the manager context with its common classes, class tables and core
// classes filled (the object model must be running); the missing core entries go unlogged.
ScriptingManager* InstallTestScriptingManager();
// Engine classes the next fixtures' object models register beside the scripting ones (a module's
// classes for its script tests); null for none again.
void SetExtraScriptingTestEngineClasses(void (*registration)());

class ScriptingManagerTest : public ScriptingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptingManager* m_Manager = nullptr;
};

// The runtime with the engine library's descriptors, the object model and a script manager
// that has loaded nothing yet; the current folder is a fresh one, so that its assembly files
// are "Managed/<name>" there.
class MonoManagerTest : public ScriptingTest
{
protected:
    MonoManagerTest();
    ~MonoManagerTest() override;
    void SetUp() override;
    void TearDown() override;

    // Writes "Managed/<name>" (its bytes are never read as code).
    void WriteAssemblyFile(const std::string& name) const;

    MonoManager* m_Manager = nullptr;
    std::unique_ptr<ScopedFileSystem> m_FileSystem;
    std::unique_ptr<TemporaryFolder> m_Folder;
    std::string m_PreviousFolder;
};
} // namespace ScriptingTesting
