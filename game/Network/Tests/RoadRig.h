// The application-server road over real TCP, without a test framework (the road's tests and
// its benchmark share it): a started native library, the application-server connection and its
// connect dialog as the app creates them, the message bridge polled once a frame, and the
// simulated server's TCP face on 127.0.0.1. Pump is one frame of the app's main loop.
#pragma once

#include "GameMessages.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/Network/MessageHandlerMgr.h"
#include "game/Network/NetWorkLogic.h"
#include "tools/appserver-sim/TcpFace.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RoadTesting
{

// A delegate of message class T on a handler table for one id, passing what it gets on to a
// sink; it leaves the table when it goes.
template<class T>
class TableListener
{
public:
    using Sink = std::function<void(int16_t, std::shared_ptr<T>)>;
    TableListener(Network::MessageHandlerMgr& table, int16_t id, Sink sink)
        : m_Table(table), m_Id(id), m_Sink(std::move(sink))
    {
        m_Table.RegisterDelegate<T>(m_Id, Network::HandleMsgDelegate<T>::template Bind<&TableListener::On>(this));
    }
    ~TableListener()
    {
        m_Table.RemoveDelegate<T>(m_Id, Network::HandleMsgDelegate<T>::template Bind<&TableListener::On>(this));
    }
    TableListener(const TableListener&) = delete;
    TableListener& operator=(const TableListener&) = delete;

private:
    void On(std::shared_ptr<T> msg) { m_Sink(m_Id, std::move(msg)); }

    Network::MessageHandlerMgr& m_Table;
    int16_t m_Id;
    Sink m_Sink;
};

// The handler table of the bridge receiver the app polls.
Network::MessageHandlerMgr& BridgeTable();
// A string-list body as the behaviours' codec writes it.
std::string StrBody(const std::string& text);

class RoadRig
{
public:
    static constexpr int kConnectTimeout = AppLogic::GUIConnectServer::kConnectTimeoutSeconds;
    static constexpr const char* kHost = "127.0.0.1";

    // Starts the library with its files in folder (it must exist) and the face on a free port;
    // Ready() tells whether the face listens.
    explicit RoadRig(const std::string& folder);
    ~RoadRig();
    RoadRig(const RoadRig&) = delete;
    RoadRig& operator=(const RoadRig&) = delete;
    bool Ready() const { return m_Ready; }

    AppServerSim::TcpFace& Face() { return *m_Face; }
    Network::NetWorkLogic& Net() { return *m_Net; }
    AppLogic::GUIConnectServer& Dialog() { return *m_Dialog; }
    int NetworkIndex() const { return m_Net->CppNetWorkLogicIndex(); }

    // One frame: the connection's Update, the library's, then the bridge receiver's poll.
    void Pump();
    // The connect dialog's DoConnect to a port of this machine; returns at once.
    void StartConnect(int port);
    bool Connecting() const { return m_Net->GetConnectStautus() == Network::Connecting; }
    bool LoginPhase() const { return m_Dialog->IsLogining(); }

    // Sends a string list through the managed connection (the library frames and signs it).
    void SendBody(int16_t id, const std::string& text);

    // Managed frames of an id read as string lists: call Listen before the frames come.
    void Listen(int16_t id);
    struct Dispatched
    {
        int16_t id;
        std::string body; // the first string
        int frame;
        uint64_t serverBytesOut; // what the server had written when the frame was dispatched
    };
    std::vector<Dispatched> dispatched;
    bool WasDispatched(int16_t id) const;

    // Events 45 and 46 on the bus, with when they came.
    struct ConnectEvent
    {
        int index;
        bool success;
        std::string reason;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<ConnectEvent> connectEvents;
    int lostEvents = 0;

    // The strings of every connect result on the bridge (id 6), and the ids the server had
    // received when each arrived.
    std::vector<std::vector<std::string>> connectResults;
    std::vector<std::vector<uint16_t>> idsAtConnectResult;
    // Ids of the frames the server received, in order.
    std::vector<uint16_t> ServerIds() const;
    int frames = 0;

private:
    void OnConnectServerFinish(int index, bool success, std::string reason);
    void OnConnectLost(int index);

    std::unique_ptr<AppServerSim::TcpFace> m_Face;
    Network::NetWorkLogic* m_Net = nullptr; // owned by the application manager
    std::unique_ptr<AppLogic::GUIConnectServer> m_Dialog;
    std::unique_ptr<TableListener<CppMsg::CppMsgStrInfo>> m_ConnectResults;
    std::vector<std::unique_ptr<TableListener<CppMsg::CppMsgStrInfo>>> m_Listeners;
    bool m_Ready = false;
};

} // namespace RoadTesting
