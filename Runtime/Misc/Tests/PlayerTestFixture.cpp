/*
 * Builds the small player world that frame and life-cycle tests run in, and records what happens
 * there in one journal. Set-up clears the journals, starts the object model with the test classes,
 * resets the player's global state, installs the recording device and screen, and then puts newly
 * produced managers in their context slots. The message handlers write to the same journal and can
 * call a test's hook or cancel a quit. Tear-down resets the globals before it stops the object
 * model.
 */
#include "Runtime/Misc/Tests/PlayerTestFixture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"

namespace PlayerTesting
{
ORVANE_IMPLEMENT_OBJECT(FakeNetworkManager, false)
ORVANE_IMPLEMENT_OBJECT(PlayerMessageListener, false)

std::vector<std::string>& PlayerJournal()
{
    // Built on first use and shared by reference, so the recorders that hold its address and the
    // tests that read it see the same list.
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

namespace
{
void OnPlayerFocusMessage(void* receiver, int, MessageData& data)
{
    PlayerJournal().push_back(std::string("OnApplicationFocus ") + static_cast<Object*>(receiver)->GetName() + " " +
                              (data.GetBool() ? "1" : "0"));
    // The hook runs after the entry is written, so it already finds its own message in the
    // journal.
    if (PlayerMessageListener::onMessage != nullptr)
        PlayerMessageListener::onMessage(static_cast<Object*>(receiver));
}

void OnPlayerQuitMessage(void* receiver, int, MessageData&)
{
    PlayerJournal().push_back(std::string("OnApplicationQuit ") + static_cast<Object*>(receiver)->GetName());
    // Clearing the flag during delivery is what cancels the quit; the player reads it after the
    // message has gone out.
    if (PlayerMessageListener::cancelQuit)
        GetInputManager().SetShouldQuit(false);
}

} // namespace

namespace
{
void (*s_ExtraPlayerTestClasses)() = nullptr;
} // namespace

// There is one slot, so a new function replaces the last one, and it takes effect the next time
// the classes are registered.
void SetExtraPlayerTestClasses(void (*registration)())
{
    s_ExtraPlayerTestClasses = registration;
}

void RegisterPlayerTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    if (s_ExtraPlayerTestClasses != nullptr)
        s_ExtraPlayerTestClasses();
    RegisterInitializeClassCallback(FakeNetworkManager::kClassID, &FakeNetworkManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
    // Unlike the network manager, the listener passes an InitializeClass, which is where its
    // message handlers are hooked up.
    RegisterInitializeClassCallback(PlayerMessageListener::kClassID, &PlayerMessageListener::RegisterClass,
                                    &PlayerMessageListener::InitializeClass, nullptr, nullptr);
}

namespace
{

// Everything the frame and the player keep between calls, as at process start.
void ResetPlayerGlobals()
{
    ResetPlayerLoopStateForTests();
    ResetPlayerLoopCoreStepsForTests();
    ResetPlayerStateForTests();
    ResetVRPlayerPauseStateForTests();
    gPlayerLoopCallbacks = PlayerLoopCallbacks();
    SetIAudio(nullptr);
    SetIVRDevice(nullptr);
    SetIApplication(nullptr);
    SetGfxDevice(nullptr);
    SetScreenManager(nullptr);
}
} // namespace

void PlayerMessageListener::InitializeClass()
{
    // The focus message is declared with a bool, which its handler reads with GetBool; the quit
    // message carries no argument.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kPlayerFocus, &OnPlayerFocusMessage, MessageIdentifier::kBool);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kPlayerQuit, &OnPlayerQuitMessage, 0);
}

void PlayerFixture::SetUp()
{
    PlayerMessageListener::cancelQuit = false;
    PlayerMessageListener::onMessage = nullptr;
    ObjectModelTesting::Journal().clear();
    PlayerJournal().clear();
    ObjectModelTesting::StartObjectModel(&RegisterPlayerTestClasses);
    ResetPlayerGlobals();
    // Must follow ResetPlayerGlobals, which sets the device and the screen manager to null.
    SetGfxDevice(&device);
    SetScreenManager(&screen);

    time = Produce<TimeManager>();
    time->Reset();
    time->ResetTime(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    input = Produce<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    buildSettings = Produce<BuildSettings>();
    SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
    playerSettings = Produce<PlayerSettings>();
    playerSettings->Reset();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, playerSettings);
}

void PlayerFixture::TearDown()
{
    ResetPlayerGlobals();
    ObjectModelTesting::StopObjectModel();
    ObjectModelTesting::Journal().clear();
}

FakeNetworkManager& PlayerFixture::AddNetworkManager(int slot, const char* name)
{
    FakeNetworkManager* manager = Produce<FakeNetworkManager>();
    // Only the pointer is kept, so the name has to outlive the manager, as a string literal does.
    manager->m_Name = name;
    SetManagerPtrInContext(slot, manager);
    return *manager;
}
} // namespace PlayerTesting
