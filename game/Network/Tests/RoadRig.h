// The application-server road over real TCP, without a test framework (the road's tests and
// its benchmark share it): a started native library, the application-server connection as the
// app creates it, the simulated server's TCP face on 127.0.0.1, and a stand-in of the connect
// dialog. Pump is one frame of the app's main loop.
#pragma once

#include "LogicCpp/Tests/LibraryDriver.h"
#include "game/Network/NetWorkLogic.h"
#include "tools/appserver-sim/TcpFace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RoadTesting
{

class RoadRig
{
public:
    // The connect dialog's time-out and the kept value both callers pass.
    static constexpr int kConnectTimeout = 6;
    static constexpr int kKept = 500;

    // Starts the library with its files in folder (it must exist) and the face on a free port;
    // Ready() tells whether the face listens.
    explicit RoadRig(const std::string& folder);
    ~RoadRig();
    RoadRig(const RoadRig&) = delete;
    RoadRig& operator=(const RoadRig&) = delete;
    bool Ready() const { return m_Ready; }

    AppServerSim::TcpFace& Face() { return *m_Face; }
    Network::NetWorkLogic& Net() { return *m_Net; }
    int NetworkIndex() const { return m_Net->CppNetWorkLogicIndex(); }

    // One frame: the connection's Update, the library's, the bridge drained into records and
    // the connect dialog's step.
    void Pump();
    // The dialog's DoConnect: starts a connect with its time-out and returns at once. Once
    // connected, the dialog starts the key exchange and the automatic login; once the server
    // accepted the login it sends the kept frames, otherwise it drops them.
    void StartConnect(int port);
    bool Connecting() const { return m_Connecting; }
    bool LoginPhase() const { return m_LoginPhase; }

    // Sends a body through the managed connection (the library frames and signs it).
    void SendBody(int16_t id, const std::string& body);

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
    // Bridge records the library sent to the behaviours, and whether one was damaged.
    std::vector<LogicCpp::BridgeRecordCopy> records;
    bool damagedRecords = false;
    // The strings of every connect result on the bridge.
    std::vector<std::vector<std::string>> ConnectResults() const;
    // Ids of the frames the server received, in order.
    std::vector<uint16_t> ServerIds() const;
    // Ids the server had received when the kept frames were released.
    std::vector<uint16_t> idsAtSendBackUp;
    int frames = 0;

private:
    void ConnectDialogStep();

    std::unique_ptr<AppServerSim::TcpFace> m_Face;
    std::unique_ptr<Network::NetWorkLogic> m_Net;
    bool m_Ready = false;
    bool m_Connecting = false;
    bool m_LoginPhase = false;
    size_t m_ResultsSeen = 0;
};

} // namespace RoadTesting
