/*
 * Checks that a script coroutine yielding a web request stays suspended until the request is done
 * and then resumes with the response ready. The fixture registers the script classes, attaches a
 * probe behaviour to an object and serves a slow page. The coroutine notes its steps in the shared
 * Events() list, while the test runs main-thread jobs and frames until the second step shows up.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/OrvaneWebRequest.h"
#include "scripting-api/WebRequestHandlers.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using BehaviourScriptTesting::Events;
using OrvaneEngine::Experimental::Networking::DownloadHandlerBuffer;
using OrvaneEngine::Experimental::Networking::OrvaneWebRequest;
using System::Collections::EnumeratorRoutine;

struct RequestProbe : OrvaneEngine::MonoBehaviour
{
    OrvaneEngine::MonoBehaviourRef Self() { return OrvaneEngine::MonoBehaviourRef(this); }

    // The request is taken by value, so the coroutine frame holds its own reference while it is
    // suspended.
    EnumeratorRoutine Fetch(ScriptRef<OrvaneWebRequest> request)
    {
        Events().push_back("sent");
        co_yield request->Send();
        Events().push_back("resumed " + std::string(request->get_isDone() ? "done " : "pending ") +
                           DownloadHandlerBuffer::GetContent(request.Get()));
    }
    void Update() {}
};

class WebRequestCoroutineTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        // The job system comes first because a finished request hands its continuation back as a
        // job; TearDown therefore cleans up the manager before destroying the job system.
        CreateJobSystem(1);
        OrvaneWebRequest::Register();
        OrvaneEngine::RegisterAsyncOperations();
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "RequestProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<RequestProbe>()
                      .Method<&RequestProbe::Update>("Update");
        m_Native = &Attach(MakeObject("Requester"), m_Probe);
        // A frame runs and the list is emptied here, so the test can compare the whole list
        // exactly.
        Frame();
        Events().clear();
        OrvaneWebRequestManager::Initialize();
        OrvaneWebRequestManager::InitializationCallback();
        m_Server.Slow("/slow", 600, 100, 20);
    }
    void TearDown() override
    {
        OrvaneWebRequestManager::Cleanup();
        DestroyJobSystem();
        BehaviourScriptTest::TearDown();
    }
    RequestProbe& Probe() { return Script<RequestProbe>(*m_Native); }

    HttpTest::TestServer m_Server;
    MonoClass* m_Probe = nullptr;
    MonoBehaviour* m_Native = nullptr;
};

TEST_F(WebRequestCoroutineTest, AYieldedRequestResumesItsCoroutineOnceDone)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(m_Server.BaseURL() + "/slow");
    Probe().Self().StartCoroutine(Probe().Fetch(request));
    // StartCoroutine runs the body up to its first yield before returning, so "sent" is already
    // there and nothing else is.
    EXPECT_EQ(Events(), (std::vector<std::string>{"sent"}));
    HangGuard::StepUntil([&] { return Events().size() >= 2; },
                         [&]
                         {
                             // The worker's continuation is a main-thread job.
                             ExecuteOneJobInMainThread();
                             Frame();
                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                         });
    // Reading "done" with 600 characters proves the resumption waited for the whole body, not just
    // for its first part.
    EXPECT_EQ(Events(), (std::vector<std::string>{"sent", "resumed done " + std::string(600, 'x')}));
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 0u);
    request->Dispose();
}
} // namespace
