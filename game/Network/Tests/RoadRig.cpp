#include "game/Network/Tests/RoadRig.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgCommon.pb.h"

#include <cstdio>
#include <cstring>

namespace RoadTesting
{

namespace
{
constexpr float kFrameSeconds = 0.002f;

// The connection-phase requests (key exchange, automatic login) wait in their own native
// buffer, which the connection drains only while the connect dialog is in its login phase.
// Until the dialog exists, the test moves them into the ordinary send buffer: the library
// frames and signs them again with the same login state, so the bytes on the wire are the same.
void PassConnectionMessages(int network)
{
    const int size = GetSendNetMsgSize_ConnMsg(network);
    if (size < 1)
        return;
    std::vector<unsigned char> block(static_cast<size_t>(size));
    GetSendNetBuf_ConnMsg(network, block.data());
    size_t at = 0;
    constexpr size_t kHeader = 4 + 16;
    while (block.size() - at >= kHeader)
    {
        const size_t length = block[at] | (block[at + 1] << 8);
        const short id = static_cast<short>(block[at + 2] | (block[at + 3] << 8));
        if (length < kHeader || length > block.size() - at)
            break;
        SendArrayData(network, id, block.data() + at + kHeader, static_cast<short>(length - kHeader));
        at += length;
    }
}
} // namespace

RoadRig::RoadRig(const std::string& folder)
{
    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    m_Face = std::make_unique<AppServerSim::TcpFace>(settings);
    std::string error;
    m_Ready = m_Face->Start(0, error);
    if (!m_Ready)
        fprintf(stderr, "road: %s\n", error.c_str());

    AppStart();
    LogicCpp::PushStartSettings(folder);
    m_Net = std::make_unique<Network::NetWorkLogic>(true, true, true);
    LogicCpp::PushConnectionSettings(m_Net->CppNetWorkLogicIndex(), m_Net->SendEncryptorIndex(),
                                     m_Net->RecvEncryptorIndex());
    AppStart2();
    // The device serial is the phone's own; the server learns it as a real one would.
    const std::string sn = LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->GetSn();
    m_Face->WithServer([&](AppServerSim::AppServer& server) { server.SetDeviceSn(sn); });
    LogicCpp::DrainBridgeRecords(); // the key-piece request and the settings' answers

    m_Net->SetManagedHandler(
        [this](int16_t id, const uint8_t* body, int length)
        {
            dispatched.push_back({id, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(length)),
                                  frames, m_Face->BytesOut()});
            return true;
        });
}

RoadRig::~RoadRig()
{
    m_Net.reset();
    m_Face.reset();
}

void RoadRig::Pump()
{
    if (m_LoginPhase && m_Net->IsConnected())
        PassConnectionMessages(NetworkIndex());
    m_Net->Update();
    ::Update(kFrameSeconds);
    bool failed = false;
    for (LogicCpp::BridgeRecordCopy& record : LogicCpp::DrainBridgeRecords(&failed))
        records.push_back(std::move(record));
    damagedRecords = damagedRecords || failed;
    ConnectDialogStep();
    ++frames;
}

void RoadRig::ConnectDialogStep()
{
    if (m_Connecting && m_Net->GetConnectStautus() != Network::Connecting)
    {
        m_Connecting = false;
        if (m_Net->IsConnected())
        {
            OnConnectToAppServer();
            m_LoginPhase = true;
            m_ResultsSeen = ConnectResults().size();
        }
        else
        {
            m_Net->ClearBackUp();
        }
    }
    if (!m_LoginPhase)
        return;
    const std::vector<std::vector<std::string>> results = ConnectResults();
    if (results.size() == m_ResultsSeen)
        return;
    m_LoginPhase = false;
    m_ResultsSeen = results.size();
    if (!results.back().empty() && results.back()[0] == "success")
    {
        idsAtSendBackUp = ServerIds();
        m_Net->SendBackUp();
    }
    else
    {
        m_Net->ClearBackUp();
    }
}

void RoadRig::StartConnect(int port)
{
    m_Net->ConnectToServer("127.0.0.1", port, kKept, kConnectTimeout);
    m_Connecting = true;
}

std::vector<std::vector<std::string>> RoadRig::ConnectResults() const
{
    std::vector<std::vector<std::string>> all;
    for (const LogicCpp::BridgeRecordCopy& record : records)
    {
        if (record.id != LogicCpp::CppMsgId_ConnectResult)
            continue;
        CppMsgStrInfo info;
        if (!info.ParseFromString(record.payload))
            info.add_infos("(unreadable)");
        all.emplace_back(info.infos().begin(), info.infos().end());
    }
    return all;
}

std::vector<uint16_t> RoadRig::ServerIds() const
{
    std::vector<uint16_t> ids;
    for (const AppServerSim::SimFrame& frame : m_Face->Received())
        ids.push_back(frame.id);
    return ids;
}

bool RoadRig::WasDispatched(int16_t id) const
{
    for (const Dispatched& d : dispatched)
        if (d.id == id)
            return true;
    return false;
}

void RoadRig::SendBody(int16_t id, const std::string& body)
{
    memcpy(m_Net->SendBodyBuffer(), body.data(), body.size());
    m_Net->SendByteDate(id, static_cast<int16_t>(body.size()));
}

} // namespace RoadTesting
