/*
 * Runs a script coroutine that yields a web download and checks when it resumes, what it can read
 * then and how many references to the native download remain. A probe behaviour writes its
 * progress into a shared event list, while the fixture serves the downloads from a local server
 * and advances frames by hand. The script classes are registered before the probe's class is built
 * on top of them, and that class must exist before the probe is attached.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/WWW.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using BehaviourScriptTesting::Events;
using System::Collections::EnumeratorRoutine;

struct DownloadProbe : OrvaneEngine::MonoBehaviour
{
    OrvaneEngine::MonoBehaviourRef Self() { return OrvaneEngine::MonoBehaviourRef(this); }

    // The download is taken by value, so the coroutine's frame keeps its own ScriptRef while
    // suspended. A reference parameter could dangle by the time the text is read.
    EnumeratorRoutine Fetch(ScriptRef<OrvaneEngine::WWW> download)
    {
        Events().push_back("waiting");
        co_yield download;
        Events().push_back("done " + download->get_text());
    }
    void Update() {}
};

class WWWCoroutineTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        OrvaneEngine::WWW::Register();
        // Lives until SetUp returns, so it captures what the fill below logs.
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "DownloadProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<DownloadProbe>()
                      .Method<&DownloadProbe::Update>("Update");
        m_Native = &Attach(MakeObject("Downloader"), m_Probe);
        // Runs one frame after attaching and then empties the list, so each test starts from no
        // events.
        Frame();
        Events().clear();
        // The 600 is the length of the body: the first test expects exactly that many x
        // characters.
        m_Server.Slow("/slow", 600, 100, 20);
    }
    DownloadProbe& Probe() { return Script<DownloadProbe>(*m_Native); }
    // Frames until the probe logs "done …" (the download answers on the server's thread: only a
    // hang stops them).
    bool FramesUntilDone()
    {
        // The flag is set inside the step, right after the frame, so the loop neither sleeps nor
        // runs another frame once the last event starts with "done".
        bool done = false;
        return HangGuard::StepUntil([&] { return done; },
                                    [&]
                                    {
                                        Frame();
                                        done = !Events().empty() && Events().back().rfind("done", 0) == 0;
                                        if (!done)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                    });
    }

    HttpTest::TestServer m_Server;
    MonoClass* m_Probe = nullptr;
    MonoBehaviour* m_Native = nullptr;
};

TEST_F(WWWCoroutineTest, AYieldedDownloadResumesOnceDoneAndGivesItsReferenceBack)
{
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(m_Server.BaseURL() + "/slow");
    ::WWW* native = download->m_Ptr;
    // The coroutine runs up to its first yield inside this call, which is why the wait's reference
    // can be counted on the next line.
    Probe().Self().StartCoroutine(Probe().Fetch(download));
    EXPECT_EQ(native->GetRefCountForTests(), 2); // the script's and the wait's
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_EQ(Events(), (std::vector<std::string>{"waiting", "done " + std::string(600, 'x')}));
    // Resuming gave back the wait's reference, and only the script's is left.
    EXPECT_EQ(native->GetRefCountForTests(), 1);
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 0u);
}

TEST_F(WWWCoroutineTest, ADownloadAlreadyDoneResumesTheNextFrame)
{
    m_Server.Fixed("/ready", 200, "ready");
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(m_Server.BaseURL() + "/ready");
    // Polls without running a frame, so the download is complete before the coroutine starts.
    while (!download->get_isDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Probe().Self().StartCoroutine(Probe().Fetch(download));
    EXPECT_EQ(Events(), (std::vector<std::string>{"waiting"})); // not in the frame it yielded
    Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"waiting", "done ready"}));
    EXPECT_EQ(download->m_Ptr->GetRefCountForTests(), 1);
}

TEST_F(WWWCoroutineTest, ADisposedDownloadEndsTheCoroutineAndStoppingDropsTheWait)
{
    ScriptRef<OrvaneEngine::WWW> disposed = Scripting::New<OrvaneEngine::WWW>(m_Server.BaseURL() + "/slow");
    // Disposed before it is yielded: the coroutine logs "waiting" and never gets past the yield,
    // however many frames follow.
    disposed->Dispose();
    Probe().Self().StartCoroutine(Probe().Fetch(disposed));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"waiting"}));

    Events().clear();
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(m_Server.BaseURL() + "/slow");
    Probe().Self().StartCoroutine(Probe().Fetch(download));
    EXPECT_EQ(download->m_Ptr->GetRefCountForTests(), 2);
    // Stopping drops the wait's reference at once, from 2 to 1, without waiting for the transfer.
    Probe().Self().StopAllCoroutines();
    EXPECT_EQ(download->m_Ptr->GetRefCountForTests(), 1);
    // The download is allowed to finish and frames run afterwards, because a wait left behind
    // would resume the coroutine only then.
    while (!download->get_isDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"waiting"}));
}
} // namespace
