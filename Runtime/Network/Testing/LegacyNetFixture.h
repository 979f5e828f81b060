#pragma once
// Test helper: network managers in one process, each with its own peer on 127.0.0.1, and a
// journal of the engine events each one sent ("server OnPlayerConnected 1"). Waits step every
// manager until a condition on the journal holds; the wall clock only guards against a hang.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Network/NetworkManager.h"

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

namespace LegacyNetTesting
{
class LegacyNetTest : public ObjectModelTesting::ObjectModelTest
{
public:
    static std::vector<std::string>& Events();

protected:
    void SetUp() override;
    void TearDown() override;

    // A manager named in the journal; the first one made sits in the manager context.
    NetworkManager& MakeManager(const std::string& name);
    // Steps every manager until the condition holds; false after the hang guard.
    bool StepUntil(const std::function<bool()>& condition);
    bool StepUntilEvent(const std::string& line);
    // Steps a fixed number of rounds (to show that something does not happen).
    void StepRounds(int rounds);
    bool HasEvent(const std::string& line) const;

    std::vector<NetworkManager*> m_Managers;
    // Each manager steps as the one in the manager context (views made for a manager find it
    // then; the layer's log follows that manager's debug level), the first one after.
    bool m_StepEachInContext = false;
    // More work for each round (services, the master-server interface), after the managers.
    std::vector<std::function<void()>> m_Steppers;
};

// A game object with a reset network view holding the scene ID; its view joins the manager
// that sits in the context when it is made.
Orvane::GameObject& MakeSceneView(const char* name, uint32_t sceneID);

// The journal's listener; also callable by tests that react to events.
void RecordEvent(NetworkManager& manager, const char* name, int value, bool hasValue);
// Extra work a test wants done inside the listener (for instance stopping the queue).
extern std::function<void(NetworkManager&, const std::string&)> g_OnEvent;
} // namespace LegacyNetTesting
