/*
 * Drives coroutines, delayed calls and the enabled state of a script through MonoBehaviourRef in a
 * simulated run of frames. FaceProbe supplies the routines, and its steps add entries such as
 * "null 1@2/update" to a shared event list: step, frame, phase. The fixture binds methods of
 * FaceProbe by name, attaches it to an object and runs frame 1, so a test begins after that frame
 * with an empty list. Tests then start something, run frames and compare the events, the count of
 * active coroutines, the log or the raised text.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CustomYieldInstruction.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ScriptableObjectRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using BehaviourScriptTesting::Events;
using BehaviourScriptTesting::Now;
using OrvaneEngine::MonoBehaviourRef;
using System::Collections::EnumeratorRoutine;
using Steps = std::vector<std::string>;

// A script that drives everything through its own script face.
struct FaceProbe : OrvaneEngine::MonoBehaviour
{
    MonoBehaviourRef Self() { return MonoBehaviourRef(this); }
    void Step(const std::string& what) { Events().push_back(what + "@" + Now()); }

    void Update()
    {
        // The callback is taken out of the static before it runs, so it fires in one Update only
        // and may itself set a new one for a later frame.
        if (s_OnUpdate)
            std::exchange(s_OnUpdate, nullptr)(*this);
    }
    void Ping() { Step("ping"); }

    EnumeratorRoutine YieldNull()
    {
        Step("null 1");
        co_yield nullptr;
        Step("null 2");
    }
    // The argument is passed by value, so it lives in the coroutine's own frame and stays valid
    // across a suspension.
    EnumeratorRoutine Seconds(float seconds)
    {
        Step("seconds 1");
        co_yield OrvaneEngine::WaitForSeconds(seconds);
        Step("seconds 2");
    }
    EnumeratorRoutine FixedStep()
    {
        Step("fixed 1");
        co_yield OrvaneEngine::WaitForFixedUpdate();
        Step("fixed 2");
    }
    EnumeratorRoutine EndOfFrame()
    {
        Step("end 1");
        co_yield OrvaneEngine::WaitForEndOfFrame();
        Step("end 2");
    }
    // co_return is what makes this function a coroutine; with no yield before it, the routine ends
    // within its first step.
    EnumeratorRoutine Instant()
    {
        Step("instant");
        co_return;
    }
    // The inner routine runs at once, but the outer one waits for the next frame even though the
    // inner is already finished.
    EnumeratorRoutine NestedInstant()
    {
        Step("outer 1");
        co_yield Instant();
        Step("outer 2");
    }
    EnumeratorRoutine Until()
    {
        Step("until 1");
        co_yield OrvaneEngine::WaitUntil([] { return s_Flag; });
        Step("until 2");
    }
    EnumeratorRoutine While()
    {
        Step("while 1");
        co_yield OrvaneEngine::WaitWhile([] { return !s_Flag; });
        Step("while 2");
    }
    // The number in the entry counts the steps, so the event list shows how far the routine got
    // before something stopped it.
    EnumeratorRoutine Forever()
    {
        for (int i = 1;; ++i)
        {
            Step("forever " + std::to_string(i));
            co_yield nullptr;
        }
    }
    // Ends itself, its behaviour or its object in the middle of a step, then goes on to the
    // end of that step, as a script would.
    EnumeratorRoutine StopsItself()
    {
        Step("stops 1");
        co_yield nullptr;
        // Stopping by name matches only a coroutine that was started by name, so the test must
        // start this one as "StopsItself". The running step still finishes; what must not come is
        // "stops 3".
        Self().StopCoroutine("StopsItself");
        Step("stops 2");
        co_yield nullptr;
        Step("stops 3");
    }
    EnumeratorRoutine DisablesItself()
    {
        Step("disables 1");
        Self().set_enabled(false);
        co_yield nullptr;
        Step("disables 2");
    }
    EnumeratorRoutine DestroysItself()
    {
        Step("destroys 1");
        co_yield nullptr;
        OrvaneEngine::ObjectRefBase::DestroyImmediate(Self());
        Step("destroys 2");
        co_yield nullptr;
        Step("destroys 3");
    }
    EnumeratorRoutine Throws()
    {
        Step("throws 1");
        co_yield nullptr;
        // Thrown after a yield, so it leaves the routine while a frame is resuming it and not
        // inside StartCoroutine.
        throw System::InvalidOperationException("routine failed");
    }
    // Gives no enumerator: started by name it runs once as a plain call, and there is nothing to
    // resume.
    int NotARoutine()
    {
        Step("plain");
        return 1;
    }

    // Both statics outlive a single test, which is why SetUp resets them.
    static inline std::function<void(FaceProbe&)> s_OnUpdate;
    static inline bool s_Flag = false;
};

class MonoBehaviourRefTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        FaceProbe::s_OnUpdate = nullptr;
        FaceProbe::s_Flag = false;
        OrvaneEngine::RegisterCustomYieldInstructions();
        // Only methods bound here can be found by name, so a routine that a test starts by name
        // needs an entry, as do Update and Ping; one started only from an enumerator does not.
        // "Missing" and "Pong" have none, which lets the tests use them as unknown names.
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "FaceProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<FaceProbe>()
                      .Method<&FaceProbe::Update>("Update")
                      .Method<&FaceProbe::Ping>("Ping")
                      .Method<&FaceProbe::YieldNull>("YieldNull")
                      .Method<&FaceProbe::Seconds>("Seconds")
                      .Method<&FaceProbe::Forever>("Forever")
                      .Method<&FaceProbe::StopsItself>("StopsItself")
                      .Method<&FaceProbe::NotARoutine>("NotARoutine");
        m_GameObject = &MakeObject("Face");
        m_Native = &Attach(*m_GameObject, m_Probe);
        // Runs frame 1 and drops whatever it recorded. Steps taken before the next frame are
        // therefore recorded as "@1/none".
        Frame();
        Events().clear();
    }
    void TearDown() override
    {
        // The callback may hold references to locals of the test that no longer exist, so it is
        // dropped before the base tears the world down.
        FaceProbe::s_OnUpdate = nullptr;
        BehaviourScriptTest::TearDown();
    }
    // Goes through m_Native each time, so neither Probe() nor Face() may be called once the
    // behaviour is destroyed.
    FaceProbe& Probe() { return Script<FaceProbe>(*m_Native); }
    MonoBehaviourRef Face() { return Probe().Self(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    MonoClass* m_Probe = nullptr;
    Orvane::GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Native = nullptr;
};

// ---- Coroutines ----

TEST_F(MonoBehaviourRefTest, EachYieldKindResumesInItsPhaseWhenStartedInUpdate)
{
    struct Case
    {
        const char* what;
        std::function<EnumeratorRoutine(FaceProbe&)> routine;
        Steps expected; // started in frame 2's update, three frames run
    };
    // Starting runs the first step at once, here in frame 2's update. A null wait resumes in frame
    // 3 after the updates; half a second is not over in frame 3 but is in frame 4; the end of
    // frame 2 still lies ahead of its update, so that wait resumes in the same frame.
    const Case cases[] = {
        {"null", [](FaceProbe& p) { return p.YieldNull(); }, {"null 1@2/update", "null 2@3/after-update"}},
        {"zero seconds wait a frame",
         [](FaceProbe& p) { return p.Seconds(0.0f); },
         {"seconds 1@2/update", "seconds 2@3/after-update"}},
        {"half a second",
         [](FaceProbe& p) { return p.Seconds(0.5f); },
         {"seconds 1@2/update", "seconds 2@4/after-update"}},
        {"fixed step", [](FaceProbe& p) { return p.FixedStep(); }, {"fixed 1@2/update", "fixed 2@3/fixed"}},
        {"end of frame", [](FaceProbe& p) { return p.EndOfFrame(); }, {"end 1@2/update", "end 2@2/end"}},
        {"nested finishing at once resumes as for null",
         [](FaceProbe& p) { return p.NestedInstant(); },
         {"outer 1@2/update", "instant@2/update", "outer 2@3/after-update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Restarts the world for each case, so that frame numbers begin at 1 again and the frames
        // in the expected entries hold for all of them.
        TearDown();
        SetUp();
        ScriptRef<OrvaneEngine::Coroutine> handle;
        // Captures handle and c by reference, which holds because the callback runs in the first
        // of the frames below, within this pass of the loop.
        FaceProbe::s_OnUpdate = [&](FaceProbe& p) { handle = p.Self().StartCoroutine(c.routine(p)); };
        Frames(3);
        EXPECT_TRUE(handle) << "a waiting coroutine has a handle";
        EXPECT_EQ(Events(), c.expected);
        // By frame 4 these routines have all ended, although the handle is still set.
        EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 0u);
    }
}

TEST_F(MonoBehaviourRefTest, ARoutineThatEndsInItsFirstStepGivesNoHandle)
{
    // Both calls run to their end inside StartCoroutine and leave nothing to resume, so the result
    // is null; the routine below that does yield gives a handle.
    EXPECT_FALSE(Face().StartCoroutine(Probe().Instant()));
    EXPECT_FALSE(Face().StartCoroutine("NotARoutine"));
    EXPECT_EQ(Events(), (Steps{"instant@1/none", "plain@1/none"}));
    EXPECT_TRUE(Face().StartCoroutine("YieldNull"));
}

TEST_F(MonoBehaviourRefTest, WaitUntilAndWaitWhileCheckOncePerFrame)
{
    Face().StartCoroutine(Probe().Until());
    Face().StartCoroutine(Probe().While());
    // Frames 2 and 3 check a false flag. It turns true before frame 4, where both resume, and
    // frame 5 shows that neither resumes twice.
    Frames(2);
    FaceProbe::s_Flag = true;
    Frames(2);
    EXPECT_EQ(Events(),
              (Steps{"until 1@1/none", "while 1@1/none", "until 2@4/after-update", "while 2@4/after-update"}));
}

TEST_F(MonoBehaviourRefTest, StoppingByNameEnumeratorOrHandle)
{
    struct Case
    {
        const char* what;
        std::function<void(MonoBehaviourRef&, FaceProbe&)> act;
        bool stopped;
    };
    // Forever adds one entry when started and one in each frame, so a coroutine left running has
    // three after two frames, while a stopped one has only "forever 1".
    const Case cases[] = {
        {"by name, started by name",
         [](MonoBehaviourRef& face, FaceProbe&)
         {
             face.StartCoroutine("Forever");
             face.StopCoroutine("Forever");
         },
         true},
        {"by name, started from an enumerator, is never matched",
         [](MonoBehaviourRef& face, FaceProbe& p)
         {
             face.StartCoroutine(p.Forever());
             face.StopCoroutine("Forever");
         },
         false},
        {"by enumerator",
         [](MonoBehaviourRef& face, FaceProbe& p)
         {
             // Kept in a variable because the coroutine is matched by this very enumerator;
             // another call of Forever() would make a different one.
             EnumeratorRoutine routine = p.Forever();
             face.StartCoroutine(routine);
             face.StopCoroutine(routine);
         },
         true},
        {"by handle",
         [](MonoBehaviourRef& face, FaceProbe& p) { face.StopCoroutine(face.StartCoroutine(p.Forever())); }, true},
        {"all",
         [](MonoBehaviourRef& face, FaceProbe& p)
         {
             face.StartCoroutine(p.Forever());
             face.StartCoroutine("Forever");
             face.StopAllCoroutines();
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MonoBehaviourRef face = Face();
        c.act(face, Probe());
        Frames(2);
        EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), c.stopped ? 0u : 1u);
        EXPECT_EQ(Events().size(), c.stopped ? Events().size() : 3u);
        if (c.stopped)
        {
            // "forever 2" is nine characters long. A coroutine cannot reach a later step without
            // recording this one, so its absence proves the stop.
            for (const std::string& event : Events())
                EXPECT_NE(event.substr(0, 9), "forever 2") << event;
        }
    }
}

TEST_F(MonoBehaviourRefTest, ARoutineMayStopDisableOrDestroyItsOwnBehaviourMidStep)
{
    // Frame numbers run on through the three parts: this one uses frames 2 to 4, the next starts
    // at 4 and resumes in 5, the last starts at 5 and resumes in 6.
    Face().StartCoroutine("StopsItself");
    Frames(3);
    EXPECT_EQ(Events(), (Steps{"stops 1@1/none", "stops 2@2/after-update"}));
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 0u);

    // A disabled behaviour's coroutines go on.
    Events().clear();
    Face().StartCoroutine(Probe().DisablesItself());
    Frames(1);
    EXPECT_EQ(Events(), (Steps{"disables 1@4/none", "disables 2@5/after-update"}));
    EXPECT_FALSE(Face().get_enabled());

    Events().clear();
    // Kept from before the destruction, since Face() needs the live behaviour. The behaviour is
    // still disabled from the part above, which does not prevent the start.
    MonoBehaviourRef face = Face();
    face.StartCoroutine(Probe().DestroysItself());
    Frames(3);
    EXPECT_EQ(Events(), (Steps{"destroys 1@5/none", "destroys 2@6/after-update"}));
    EXPECT_FALSE(face);
}

TEST_F(MonoBehaviourRefTest, AnExceptionInAStepIsLoggedAndEndsThatCoroutineOnly)
{
    CapturedLog log;
    Face().StartCoroutine(Probe().Throws());
    Face().StartCoroutine(Probe().Forever());
    // The throw comes in frame 2; frame 3 shows that the other coroutine goes on and that the
    // failed one is not run or logged again.
    Frames(2);
    EXPECT_EQ(log.Count("routine failed"), 1u);
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 1u);
    EXPECT_EQ(Events().back(), "forever 3@3/after-update");
}

TEST_F(MonoBehaviourRefTest, DeactivationStopsCoroutinesAndStartsOnInactiveObjectsAreRefused)
{
    Face().StartCoroutine(Probe().Forever());
    m_GameObject->Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 0u);
    CapturedLog log;
    // Refused before the first step, so no event appears. The two starts log different texts, as
    // only a start by name has a name to show.
    EXPECT_FALSE(Face().StartCoroutine(Probe().Forever()));
    EXPECT_FALSE(Face().StartCoroutine("Forever"));
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'Face' is inactive!"));
    EXPECT_TRUE(
        log.Contains("Coroutine 'Forever' couldn't be started because the the game object 'Face' is inactive!"));
    m_GameObject->Activate();
    // A frame after reactivation shows that the coroutine stopped by Deactivate does not come
    // back.
    Frames(1);
    EXPECT_EQ(Events(), Steps{"forever 1@1/none"});
}

TEST_F(MonoBehaviourRefTest, ArgumentChecksRaise)
{
    Orvane::GameObject& plain = MakeObject("Plain");
    // A handle to a Transform, which is not a MonoBehaviour: building it succeeds, and the check
    // comes when a member is called.
    const MonoBehaviourRef notABehaviour(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&plain.GetComponentTransform())));
    Orvane::GameObject& gone = MakeObject("Gone");
    // Built while the object is alive; destroying the object below turns it into a dead handle.
    const MonoBehaviourRef dead(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&Attach(gone, m_Probe))));
    DestroyObjectHighLevel(&gone);
    const MonoBehaviourRef face = Face();
    // A handle object that belongs to no started coroutine; stopping it raises just as stopping a
    // null handle does.
    ScriptRef<OrvaneEngine::Coroutine> unbound(new OrvaneEngine::Coroutine());
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    // The whole text is compared. A null argument and a dead handle raise the same type, but the
    // dead handle's message is empty where the other reads "(null)". The casts choose the
    // overload, which a bare nullptr would leave open.
    const Case cases[] = {
        {"null enumerator", [&] { face.StartCoroutine(static_cast<MonoObject*>(nullptr)); },
         "NullReferenceException: (null)"},
        {"null name", [&] { face.StartCoroutine(static_cast<const char*>(nullptr)); },
         "NullReferenceException: (null)"},
        {"stop a null enumerator", [&] { face.StopCoroutine(static_cast<MonoObject*>(nullptr)); },
         "NullReferenceException: (null)"},
        {"stop a null handle", [&] { face.StopCoroutine(ScriptRef<OrvaneEngine::Coroutine>()); },
         "NullReferenceException: (null)"},
        {"stop an unbound handle", [&] { face.StopCoroutine(unbound); }, "NullReferenceException: (null)"},
        {"start on a transform", [&] { notABehaviour.StartCoroutine(Probe().Forever()); },
         "ArgumentException: Coroutines can only be started from a MonoBehaviour"},
        {"stop on a transform", [&] { notABehaviour.StopAllCoroutines(); },
         "ArgumentException: Coroutines can only be stopped on a MonoBehaviour"},
        {"invoke on a transform", [&] { notABehaviour.Invoke("Ping", 0.0f); },
         "ArgumentException: Invoke can only be used on a MonoBehaviour"},
        {"invoke repeating on a transform", [&] { notABehaviour.InvokeRepeating("Ping", 0.0f, 1.0f); },
         "ArgumentException: InvokeRepeating can only be used on a MonoBehaviour"},
        {"cancel invoke on a transform", [&] { notABehaviour.CancelInvoke(); },
         "ArgumentException: CancelInvoke can only be used on a MonoBehaviour"},
        {"cancel a named invoke on a transform", [&] { notABehaviour.CancelInvoke("Ping"); },
         "ArgumentException: CancelInvoke can only be used on a MonoBehaviour"},
        {"is invoking on a transform", [&] { notABehaviour.IsInvoking(); },
         "ArgumentException: IsInvoking can only be used on a MonoBehaviour"},
        {"is a named invoke on a transform", [&] { notABehaviour.IsInvoking("Ping"); },
         "ArgumentException: IsInvoking can only be used on a MonoBehaviour"},
        {"GUI layout on a transform", [&] { notABehaviour.get_useGUILayout(); },
         "ArgumentException: useGUILayout can only be used on a MonoBehaviour"},
        {"set GUI layout on a transform", [&] { notABehaviour.set_useGUILayout(false); },
         "ArgumentException: useGUILayout can only be used on a MonoBehaviour"},
        {"dead handle", [&] { dead.StartCoroutine("Forever"); }, "NullReferenceException: "},
        {"repeat rate 1e-5", [&] { face.InvokeRepeating("Ping", 0.0f, 0.00001f); },
         "OrvaneException: Invoke repeat rate has to be larger than 0.00001F)"},
        {"negative repeat rate", [&] { face.InvokeRepeating("Ping", 0.0f, -1.0f); },
         "OrvaneException: Invoke repeat rate has to be larger than 0.00001F)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised) << c.what;
    // The refused repeat rates must not have queued a call on the live behaviour.
    EXPECT_FALSE(face.IsInvoking());
}

// ---- Delayed calls ----

TEST_F(MonoBehaviourRefTest, InvokeRepeatingCancelAndQuery)
{
    MonoBehaviourRef face = Face();
    // Time 0 inside Update runs later in the same frame.
    FaceProbe::s_OnUpdate = [](FaceProbe& p) { p.Self().Invoke("Ping", 0.0f); };
    Frames(1);
    EXPECT_EQ(Events(), Steps{"ping@2/after-update"});

    Events().clear();
    // Exactly 0 passes the check that refuses 0.00001 and negative rates. Once the single call has
    // run it leaves the queue, so IsInvoking turns false.
    face.InvokeRepeating("Ping", 0.25f, 0.0f); // a rate of 0 is a single call
    EXPECT_TRUE(face.IsInvoking());
    EXPECT_TRUE(face.IsInvoking("Ping"));
    EXPECT_FALSE(face.IsInvoking("Pong"));
    Frames(3);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_FALSE(face.IsInvoking());

    Events().clear();
    // Due at once and then every half second: three calls fall within the four frames below.
    face.InvokeRepeating("Ping", 0.0f, 0.5f);
    face.Invoke("Missing", 0.0f); // ignored silently
    Frames(4);
    EXPECT_EQ(Events().size(), 3u);
    face.CancelInvoke("Pong");
    EXPECT_TRUE(face.IsInvoking("Ping"));
    face.CancelInvoke("Ping");
    EXPECT_FALSE(face.IsInvoking());
    face.Invoke("Ping", 1.0f);
    face.StartCoroutine(Probe().Forever());
    // Without a name it removes the waiting calls of the behaviour, here the Ping due in one
    // second.
    face.CancelInvoke();
    EXPECT_FALSE(face.IsInvoking());
    EXPECT_EQ(m_Native->GetActiveCoroutineCountForTests(), 1u) << "coroutines are not delayed calls";

    // Delayed calls go on while the behaviour is disabled.
    Events().clear();
    // Ends Forever, whose steps would otherwise add to the events counted below.
    face.StopAllCoroutines();
    face.set_enabled(false);
    face.Invoke("Ping", 0.0f);
    Frames(1);
    EXPECT_EQ(Events().size(), 1u);
}

// ---- Behaviour ----

TEST_F(MonoBehaviourRefTest, EnabledAndActiveAndEnabled)
{
    MonoBehaviourRef face = Face();
    EXPECT_TRUE(face.get_enabled());
    EXPECT_TRUE(face.get_isActiveAndEnabled());
    m_GameObject->Deactivate(Orvane::kNormalDeactivate);
    // get_enabled reports the behaviour's own flag alone; get_isActiveAndEnabled also needs an
    // active object.
    EXPECT_TRUE(face.get_enabled());
    EXPECT_FALSE(face.get_isActiveAndEnabled());
    m_GameObject->Activate();
    // The object is active again here, so the false that follows comes from the flag and not from
    // the object.
    face.set_enabled(false);
    EXPECT_FALSE(m_Native->GetEnabled());
    EXPECT_FALSE(face.get_isActiveAndEnabled());
    EXPECT_TRUE(face.get_useGUILayout());
    face.set_useGUILayout(false);
    EXPECT_FALSE(m_Native->GetUseGUILayout());
}

TEST_F(MonoBehaviourRefTest, ScriptableObjectsByUnknownNamesAreLoggedAndNull)
{
    // An unknown class name ends in a log entry and a null reference, not in an exception.
    CapturedLog log;
    EXPECT_FALSE(OrvaneEngine::ScriptableObjectRef::CreateInstance(std::string("NoSuchData")));
    EXPECT_TRUE(log.Contains("Instance of NoSuchData couldn't be created because there is no script with that name."));
}
} // namespace
} // namespace ScriptingApiTesting
