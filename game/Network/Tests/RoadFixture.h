// The road's tests: a clean native library per test (its own folder and keychain) and the
// road rig on it. The test is the app's main loop: each Frame pumps the rig once and sleeps a
// little; every wait has a deadline, so a broken road fails instead of hanging.
#pragma once

#include "LogicCpp/Tests/LogicTestFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/Network/Tests/RoadRig.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace RoadTesting
{

class RoadTest : public LogicCpp::LogicTest
{
protected:
    static constexpr int kConnectTimeout = RoadRig::kConnectTimeout;

    void SetUp() override;
    void TearDown() override;

    RoadRig& Rig() { return *m_Rig; }
    AppServerSim::TcpFace& Face() { return m_Rig->Face(); }
    Network::NetWorkLogic& Net() { return m_Rig->Net(); }

    void Frame();
    // Frames until done() holds; false when only a hang could stop it.
    template<class Predicate>
    bool RunUntil(Predicate done)
    {
        return HangGuard::StepUntil(done, [this] { Frame(); });
    }
    // Connects to the face through the connect dialog and waits until the login ended; false
    // when the connect failed or the login did not end within the deadline.
    bool ConnectAndLogin();
    // The frames of an id the server received, in order.
    std::vector<AppServerSim::SimFrame> ServerFrames(uint16_t id);

    static constexpr const char* kPhone = "13800138000";
    static constexpr const char* kCode = "246810";
    // Gives the library a stored login whose session the server knows, as a previous run with a
    // hand login leaves it.
    void StoreLogin(const std::string& session);

private:
    std::unique_ptr<RoadRig> m_Rig;
};

} // namespace RoadTesting
