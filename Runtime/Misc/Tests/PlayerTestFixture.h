#pragma once
// Test fixture of the player's frame and life-cycle paths: the object model with the
// engine's managers in their slots (time on a manual clock, input, build and player
// settings), a recording graphics device and screen manager installed, and one journal
// that every recorder writes into. A fake network manager class shows the calls the frame
// and the quit make to the network managers.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlayerTesting
{
std::vector<std::string>& PlayerJournal();
// The object-model test classes with the two classes below.
void RegisterPlayerTestClasses();
// Engine classes the next fixtures' object models register beside them (a module's test
// classes); null for none again.
void SetExtraPlayerTestClasses(void (*registration)());

// Class 40: writes "NetworkUpdate <name>" and "NetworkOnApplicationQuit <name>".
class FakeNetworkManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(FakeNetworkManager, GlobalGameManager, 40, "FakeNetworkManager")
public:
    FakeNetworkManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void NetworkUpdate() override { PlayerJournal().push_back(std::string("NetworkUpdate ") + m_Name); }
    void NetworkOnApplicationQuit() override
    {
        PlayerJournal().push_back(std::string("NetworkOnApplicationQuit ") + m_Name);
    }
    const char* m_Name = "";
};

// Class 42: receives the player's messages and writes "<message> <name> <argument>"
// ("OnApplicationFocus A 1", "OnApplicationQuit A"); it cancels the quit while cancelQuit is set.
class PlayerMessageListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(PlayerMessageListener, Orvane::Component, 42, "PlayerMessageListener")
public:
    PlayerMessageListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
    static inline bool cancelQuit = false;
    // Called with the receiver after each message it wrote down.
    static inline void (*onMessage)(Object* receiver) = nullptr;
};

class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    template<class T>
    T* Produce()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // A fake network manager in a manager-context slot (13 or 14).
    FakeNetworkManager& AddNetworkManager(int slot, const char* name);

    ManualClock clock{100.0};
    RecordingGfxDevice device{&PlayerJournal()};
    RecordingScreenManager screen{&PlayerJournal()};
    RecordingAudio audio{&PlayerJournal()};
    RecordingVRDevice vr{&PlayerJournal()};
    RecordingApplication application{&PlayerJournal()};
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
    BuildSettings* buildSettings = nullptr;
    PlayerSettings* playerSettings = nullptr;
};
} // namespace PlayerTesting
