/*
 * Steps several network managers on the calling thread and journals the events they raise.
 * RecordEvent, installed as the managers' static listener, turns each event into a line under the
 * manager's name, and the waits step rounds until a condition, often a line in that journal,
 * holds. Names, journal and event hook are shared by the whole process, so they are cleared both
 * before and after a test.
 */
#include "Runtime/Network/Testing/LegacyNetFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Testing/HangGuard.h"

#include <chrono>
#include <map>
#include <thread>

namespace LegacyNetTesting
{
std::function<void(NetworkManager&, const std::string&)> g_OnEvent;

namespace
{
std::map<const NetworkManager*, std::string>& Names()
{
    static std::map<const NetworkManager*, std::string> s_Names;
    return s_Names;
}
} // namespace

std::vector<std::string>& LegacyNetTest::Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

Orvane::GameObject& MakeSceneView(const char* name, uint32_t sceneID)
{
    Orvane::GameObject& object = ObjectModelTesting::MakeGameObject(name, "NetworkView");
    NetworkView& view = ObjectModelTesting::Get<NetworkView>(object);
    view.Reset();
    NetworkViewID id;
    id.SetSceneID(sceneID);
    view.SetViewID(id);
    return object;
}

void RecordEvent(NetworkManager& manager, const char* name, int value, bool hasValue)
{
    // A manager that was not made through MakeManager gets an empty name here, so its line begins
    // with a space.
    std::string line = Names()[&manager] + " " + name;
    if (hasValue)
        line += " " + std::to_string(value);
    // The line is stored before the hook runs, so a hook that searches the journal finds the event
    // it is reacting to.
    LegacyNetTest::Events().push_back(line);
    if (g_OnEvent)
        g_OnEvent(manager, line);
}

void LegacyNetTest::SetUp()
{
    ObjectModelTest::SetUp();
    Events().clear();
    Names().clear();
    g_OnEvent = nullptr;
    NetworkManager::SetEventListener(&RecordEvent);
}

void LegacyNetTest::TearDown()
{
    // The listener goes first, so events raised during the rest of the teardown no longer reach
    // the journal or a hook whose captures may be gone.
    NetworkManager::SetEventListener(nullptr);
    g_OnEvent = nullptr;
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
    m_Managers.clear();
    m_Steppers.clear();
    m_StepEachInContext = false;
    ObjectModelTest::TearDown();
    Names().clear();
    Events().clear();
}

NetworkManager& LegacyNetTest::MakeManager(const std::string& name)
{
    NetworkManager* manager = ObjectTransferTesting::Produce<NetworkManager>();
    manager->Reset();
    Names()[manager] = name;
    if (m_Managers.empty())
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    m_Managers.push_back(manager);
    return *manager;
}

bool LegacyNetTest::StepUntil(const std::function<bool()>& condition)
{
    return HangGuard::StepUntil(condition, [this] { StepRounds(1); });
}

bool LegacyNetTest::StepUntilEvent(const std::string& line)
{
    // The search covers the whole journal, so an earlier identical line also ends the wait; clear
    // Events() first to wait for a repeat.
    return StepUntil([&] { return HasEvent(line); });
}

void LegacyNetTest::StepRounds(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        // The loop holds iterators into the list, so an event hook must not call MakeManager
        // during a round.
        for (NetworkManager* manager : m_Managers)
        {
            if (m_StepEachInContext)
                SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
            manager->NetworkUpdate();
        }
        if (m_StepEachInContext && !m_Managers.empty())
            SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Managers.front());
        for (const std::function<void()>& step : m_Steppers)
            step();
        // Ten rounds therefore last at least 10 ms, which is how long a check that nothing happens
        // really watches.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool LegacyNetTest::HasEvent(const std::string& line) const
{
    for (const std::string& event : Events())
        if (event == line)
            return true;
    return false;
}
} // namespace LegacyNetTesting
