/*
 * Gives each road test a fresh RoadRig on top of the library fixture and steps it by hand. Waits
 * run through Frame, which pumps the rig and sleeps briefly, so the network advances only while a
 * test is waiting.
 */
#include "game/Network/Tests/RoadFixture.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "game/Network/NetLog.h"

#include <cstdio>
#include <thread>

namespace RoadTesting
{

void RoadTest::SetUp()
{
    LogicTest::SetUp();
    Network::SetNetLogSink(
        [](Network::NetLogLevel level, const std::string& text)
        {
            if (level != Network::NetLogLevel::Debug)
                fprintf(stderr, "net: %s\n", text.c_str());
        });
    m_Rig = std::make_unique<RoadRig>(Folder());
    ASSERT_TRUE(m_Rig->Ready());
}

void RoadTest::TearDown()
{
    // The reverse of SetUp: the rig shuts down while the log sink and the library's folder are
    // still there.
    m_Rig.reset();
    Network::SetNetLogSink(nullptr);
    LogicTest::TearDown();
}

void RoadTest::Frame()
{
    m_Rig->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool RoadTest::ConnectAndLogin()
{
    // Results pile up over the rig's life, so a second login has to wait for one more than before,
    // not for any result.
    const size_t before = m_Rig->connectResults.size();
    m_Rig->StartConnect(Face().Port());
    if (!RunUntil([&] { return !m_Rig->Connecting(); }) || !Net().IsConnected())
        return false;
    return RunUntil([&] { return m_Rig->connectResults.size() > before && !m_Rig->LoginPhase(); });
}

std::vector<AppServerSim::SimFrame> RoadTest::ServerFrames(uint16_t id)
{
    std::vector<AppServerSim::SimFrame> frames;
    for (const AppServerSim::SimFrame& frame : Face().Received())
        if (frame.id == id)
            frames.push_back(frame);
    return frames;
}

void RoadTest::StoreLogin(const std::string& session)
{
    LogicCpp::AppLoginMgr* login = LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance();
    login->SetPhoneNo(kPhone);
    login->SetSession(session);
    // Library and server must hold the same session, or the automatic login would be refused.
    Face().WithServer([&](AppServerSim::AppServer& server) { server.AddPhone({kPhone, kCode, session, ""}); });
}

} // namespace RoadTesting
