#include "Platform/ManagedRuntime/Console.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/OrvaneLogWriter.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace ScriptingApiTesting
{
namespace
{
class ClassLibraryInitializerTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        System::Console::ResetForTests();
    }
    void TearDown() override
    {
        System::Console::ResetForTests();
        ScriptingApiTest::TearDown();
    }
    static bool ConsoleIsTheLogWriter()
    {
        return dynamic_cast<OrvaneEngine::OrvaneLogWriter*>(System::Console::Out().Get()) != nullptr;
    }
};

// The first load of the engine library runs the library's initialiser, which puts the log
// writer behind the console; a later load, which keeps the engine library, does not run it again.
TEST_F(ClassLibraryInitializerTest, TheFirstLoadOfTheEngineLibraryPutsTheLogWriterBehindTheConsole)
{
    WriteAssemblyFile("OrvaneEngine.dll");
    m_Manager->SetAssemblyNames({"OrvaneEngine.dll"});
    ASSERT_FALSE(ConsoleIsTheLogWriter());
    CapturedLog log;
    m_Manager->LoadAssemblies({true});
    ASSERT_TRUE(ConsoleIsTheLogWriter());
    System::Console::Write("written by a script");
    EXPECT_TRUE(log.Contains("written by a script")) << log.Text();

    System::Console::ResetForTests();
    m_Manager->LoadAssemblies({true});
    EXPECT_FALSE(ConsoleIsTheLogWriter());
}
} // namespace
} // namespace ScriptingApiTesting
