/*
 * Brings the script API up before each test, puts its process-wide state back afterwards, and
 * turns a raised script exception into text a test can compare. SetUp starts from the base
 * fixture's manager, registers the script classes and then fills the common and core class tables.
 * TearDown clears the script API's static state first and lets the base fixture take down the
 * runtime last.
 */
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Application.h"
#include "scripting-api/Audio/AudioSettings.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/CrashReport.h"
#include "scripting-api/Font.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/SendMouseEvents.h"
#include "scripting-api/SocialPlatforms/ActivePlatform.h"
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"
#include "scripting-api/SocialPlatforms/LocalPlatform.h"
#include "scripting-api/StackTraceUtility.h"
#include "scripting-api/UnhandledExceptionHandler.h"

namespace ScriptingApiTesting
{
std::string ScriptExceptionRaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const MonoException& exception)
    {
        // The class name comes from the managed object, not from the C++ type. The cast is needed
        // because the lookup takes a non-const pointer. Exceptions not derived from MonoException
        // pass through and fail the test.
        return std::string(mono_object_get_class(const_cast<MonoException*>(&exception))->name) + ": " +
               exception.GetMessage();
    }
    return "";
}

void ScriptingApiTest::SetUp()
{
    // Must come first: m_Manager, used below, belongs to the base fixture.
    MonoManagerTest::SetUp();
    OrvaneEngine::StackTraceUtility::ResetForTests();
    RegisterScriptingApiClasses();
    FillCommonScriptingClasses(m_Manager->GetCommonClasses());
    m_Manager->RebuildClassIDToScriptingClass();
    // The engine library of these tests holds few of the core table's classes: not a fault here.
    CapturedLog missingCoreEntries;
    // The capture is a local, so it ends with SetUp and does not swallow messages of the test
    // body.
    FillCoreScriptingClasses();
}

void ScriptingApiTest::TearDown()
{
    OrvaneEngine::StackTraceUtility::ResetForTests();
    OrvaneEngine::CrashReport::ResetForTests();
    OrvaneEngine::Font::ResetForTests();
    OrvaneEngine::Application::ResetForTests();
    OrvaneEngine::AudioSettings::ResetForTests();
    OrvaneEngine::SendMouseEvents::ResetForTests();
    OrvaneEngine::CameraRef::ResetForTests();
    OrvaneEngine::Graphics::ResetForTests();
    OrvaneEngine::SocialPlatforms::ActivePlatform::ResetForTests();
    OrvaneEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetForTests();
    OrvaneEngine::SocialPlatforms::Local::ResetForTests();
    // Takes out a handler a test may have installed, so that the next test does not call it.
    OrvaneEngine::UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    MonoManagerTest::TearDown();
}
} // namespace ScriptingApiTesting
