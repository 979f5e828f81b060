/*
 * Assembles the client side of the application-server road and a simulated server in one process.
 * The constructor starts the server face, then the library, hands the connection to the
 * application manager and attaches the connect dialog to it. After that everything moves in Pump,
 * and outcomes collect in the public vectors through bus handlers and table listeners. The
 * destructor undoes this in an order that lets listeners leave before their tables go.
 */
#include "game/Network/Tests/RoadRig.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/Tests/LibraryDriver.h"
#include "game/AppLogic/AppManager.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Messages/AOTDataConfig.h"

#include <cstdio>
#include <cstring>

namespace RoadTesting
{

namespace
{
// Matches the 2 ms the test fixture sleeps per frame, so the library's clock runs roughly with
// real time.
constexpr float kFrameSeconds = 0.002f;
constexpr int16_t kConnectResultId = static_cast<int16_t>(CppInterface::CppMsgId::ConnectResult);
using ResultHandler = MessageHandler<int, bool, std::string>;
using LostHandler = MessageHandler<int>;

// Settings go to the library the way the behaviours send them: through the bridge sender.
void PushThroughBridge(const std::string& key, const std::string& value)
{
    CppMsg::CppMsgKeyValuePair pair;
    pair.strKey = key;
    pair.strValue = value;
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&pair, CppInterface::CppMsgId::PushInfoToCpp);
}
} // namespace

Network::MessageHandlerMgr& BridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

std::string StrBody(const std::string& text)
{
    CppMsg::CppMsgStrInfo msg;
    msg.infos.push_back(text);
    return AOTDataConfig().SerializeMessage(msg);
}

RoadRig::RoadRig(const std::string& folder)
{
    AppServerSim::SimSettings settings;
    // Both ends must begin with the same seed, or neither could decipher the other's first frames.
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    m_Face = std::make_unique<AppServerSim::TcpFace>(settings);
    std::string error;
    // Port 0 lets the system pick a free one, which Port() then tells. A failure does not stop the
    // constructor; the caller has to ask Ready().
    m_Ready = m_Face->Start(0, error);
    if (!m_Ready)
        fprintf(stderr, "road: %s\n", error.c_str());

    // Order matters: the folder settings follow AppStart, and the connection's index and its two
    // cipher indexes are pushed before AppStart2.
    AppStart();
    LogicCpp::PushStartSettings(folder, PushThroughBridge);
    // The application manager owns the connection, as in the app: what the dialog's outcomes
    // send (the device token, the notices query) goes on it.
    auto connection = std::make_unique<Network::NetWorkLogic>(true, true, true);
    // Taken before the move below empties the unique_ptr; valid until the application manager is
    // released.
    m_Net = connection.get();
    Singleton<AppLogic::AppManager>::Get()->AdoptAppNetworkForTests(std::move(connection));
    LogicCpp::PushConnectionSettings(m_Net->CppNetWorkLogicIndex(), m_Net->SendEncryptorIndex(),
                                     m_Net->RecvEncryptorIndex(), PushThroughBridge);
    AppStart2();
    // The device serial is the phone's own; the server learns it as a real one would.
    const std::string sn = LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->GetSn();
    m_Face->WithServer([&](AppServerSim::AppServer& server) { server.SetDeviceSn(sn); });

    // The dialog without a game object: the road needs its connect logic, not a scene.
    m_Dialog = std::make_unique<AppLogic::GUIConnectServer>();
    m_Dialog->Attach(*m_Net);
    m_Dialog->SetTessalyServerIp(kHost);
    m_Dialog->SetTessalyServerPort(m_Face->Port());
    MessageHelper::AddListener(MessageName::ConnectServerFinish,
                               ResultHandler::Bind<&RoadRig::OnConnectServerFinish>(this));
    MessageHelper::AddListener(MessageName::ConnectLost, LostHandler::Bind<&RoadRig::OnConnectLost>(this));
    m_ConnectResults = std::make_unique<TableListener<CppMsg::CppMsgStrInfo>>(
        BridgeTable(), kConnectResultId,
        [this](int16_t, std::shared_ptr<CppMsg::CppMsgStrInfo> info)
        {
            // Both vectors grow together, so entry n of one belongs to entry n of the other.
            connectResults.push_back(info->infos);
            idsAtConnectResult.push_back(ServerIds());
        });
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate(); // what the start queued
}

RoadRig::~RoadRig()
{
    // Listeners hold references to handler tables: these to the connection's, the next to the
    // bridge receiver's. Both must unregister before the application manager and the receiver are
    // destroyed further down. The dialog goes before the connection it is attached to.
    m_Listeners.clear();
    m_ConnectResults.reset();
    m_Dialog.reset();
    MessageHelper::RemoveListener(MessageName::ConnectServerFinish,
                                  ResultHandler::Bind<&RoadRig::OnConnectServerFinish>(this));
    MessageHelper::RemoveListener(MessageName::ConnectLost, LostHandler::Bind<&RoadRig::OnConnectLost>(this));
    m_Net = nullptr;
    Singleton<AppLogic::AppManager>::Release();
    m_Face.reset();
    VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
}

void RoadRig::Pump()
{
    // Connection first, bridge last: what a received frame makes the library queue for the bridge
    // can reach its delegates within the same frame.
    m_Net->Update();
    ::Update(kFrameSeconds);
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate();
    // Counted at the end, so anything dispatched during the first Pump carries frame 0.
    ++frames;
}

void RoadRig::StartConnect(int port)
{
    // Set on every call, so a test can aim at a port other than the face's.
    m_Dialog->SetTessalyServerPort(port);
    m_Dialog->DoConnect();
}

void RoadRig::SendBody(int16_t id, const std::string& text)
{
    CppMsg::CppMsgStrInfo msg;
    msg.infos.push_back(text);
    m_Net->SendPacket(&msg, id);
}

void RoadRig::Listen(int16_t id)
{
    m_Listeners.push_back(std::make_unique<TableListener<CppMsg::CppMsgStrInfo>>(
        m_Net->GetMsgHandlerMgr(), id,
        [this](int16_t from, std::shared_ptr<CppMsg::CppMsgStrInfo> msg) {
            // An empty list is recorded as an empty string, since infos[0] would not exist.
            dispatched.push_back(
                {from, msg->infos.empty() ? std::string() : msg->infos[0], frames, m_Face->BytesOut()});
        }));
}

bool RoadRig::WasDispatched(int16_t id) const
{
    for (const Dispatched& d : dispatched)
        if (d.id == id)
            return true;
    return false;
}

void RoadRig::OnConnectServerFinish(int index, bool success, std::string reason)
{
    // The time is taken inside the handler, so it marks the event itself and not the moment a test
    // looks at it.
    connectEvents.push_back({index, success, std::move(reason), std::chrono::steady_clock::now()});
}

void RoadRig::OnConnectLost(int)
{
    ++lostEvents;
}

std::vector<uint16_t> RoadRig::ServerIds() const
{
    std::vector<uint16_t> ids;
    for (const AppServerSim::SimFrame& frame : m_Face->Received())
        ids.push_back(frame.id);
    return ids;
}

} // namespace RoadTesting
