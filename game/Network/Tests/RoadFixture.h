// The road over real TCP: a started native library, the application-server connection as the
// app creates it, and the simulated application server's TCP face on 127.0.0.1. The test is the
// app's main loop: each Frame pumps the connection once and sleeps a little; every wait has a
// deadline, so a broken road fails instead of hanging.
#pragma once

#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/Network/NetWorkLogic.h"
#include "tools/appserver-sim/TcpFace.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RoadTesting
{

class RoadTest : public LogicCpp::LogicTest
{
protected:
    // The connect dialog's time-out and the kept value both callers pass.
    static constexpr int kConnectTimeout = 6;
    static constexpr int kKept = 500;

    void SetUp() override;
    void TearDown() override;

    AppServerSim::TcpFace& Face() { return *m_Face; }
    Network::NetWorkLogic& Net() { return *m_Net; }
    int NetworkIndex() const { return m_Net->CppNetWorkLogicIndex(); }

    // One frame of the app.
    void Frame();
    // Frames until done() holds; false when the deadline passed first.
    template<class Predicate>
    bool RunUntil(Predicate done, int deadlineMs = 3000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame();
        }
        return true;
    }

    // What the connect dialog does: connect with its time-out; once connected, start the key
    // exchange and the automatic login; once the server accepted the login, send the kept
    // frames. False when the connect failed or the login did not end within the deadline.
    bool ConnectAndLogin();
    // Starts a connect and returns at once (the dialog's DoConnect).
    void StartConnect(int port);

    // Frames the connection dispatched to the managed side, with the frame that did it.
    struct Dispatched
    {
        int16_t id;
        std::string body;
        int frame;
        uint64_t serverBytesOut; // what the server had written when the frame was dispatched
    };
    std::vector<Dispatched> dispatched;
    bool WasDispatched(int16_t id) const;
    // Bridge records the library sent to the behaviours.
    std::vector<LogicCpp::BridgeRecordCopy> records;
    // The strings of every connect result on the bridge.
    std::vector<std::vector<std::string>> ConnectResults() const;
    // Ids of the frames the server received, in order.
    std::vector<uint16_t> ServerIds() const;
    // Ids the server had received when the kept frames were released.
    std::vector<uint16_t> idsAtSendBackUp;
    int frames = 0;

    // Sends a body through the managed connection (the library frames and signs it).
    void SendBody(int16_t id, const std::string& body);

private:
    void ConnectDialogFrame();

    std::unique_ptr<AppServerSim::TcpFace> m_Face;
    std::unique_ptr<Network::NetWorkLogic> m_Net;
    bool m_Connecting = false;
    bool m_LoginPhase = false;
    size_t m_ResultsSeen = 0;
};

} // namespace RoadTesting
