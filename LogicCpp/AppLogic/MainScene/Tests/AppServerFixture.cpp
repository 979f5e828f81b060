/*
 * Starts the library against a simulated server and takes both down again. SetUp creates the
 * server first, links it between AppStart and AppStart2 and drains the bridge at the end, so a
 * test does not see the records of the start. The helpers then work in rounds: script an answer,
 * send an event, pump the link, drain the bridge. An answer has to be scripted before the pump
 * that delivers its request.
 */
#include "LogicCpp/AppLogic/MainScene/Tests/AppServerFixture.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

#include <cstring>

namespace LogicCpp
{

void AppServerTest::SetUp()
{
    LogicTest::SetUp();
    AppServerSim::SimSettings settings;
    // The server gets the library's own default seed, so both ends start from the same cipher
    // state before any key exchange.
    memcpy(settings.defaultSeed, kDefaultCipherSeed, sizeof(settings.defaultSeed));
    m_Server = std::make_unique<AppServerSim::AppServer>(settings);
    m_Server->AddPhone({kPhone, kCode, "", ""});

    AppStart();
    PushStartSettings();
    m_Link = std::make_unique<AppServerLink>(*m_Server);
    AppStart2();
    m_Server->SetDeviceSn(Singleton<AppLoginMgr>::Instance()->GetSn());
    DrainBridge(); // the key-piece request and the settings' answers
}

void AppServerTest::TearDown()
{
    // The link was built on a reference to the server, so it must go first.
    m_Link.reset();
    m_Server.reset();
    LogicTest::TearDown();
}

int AppServerTest::CountId(const std::vector<BridgeRecordCopy>& records, short id)
{
    int count = 0;
    for (const BridgeRecordCopy& record : records)
        count += record.id == id ? 1 : 0;
    return count;
}

void AppServerTest::StoreLogin(const std::string& session)
{
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    login->SetPhoneNo(kPhone);
    login->SetSession(session);
    // Adds the phone again, now with the session, so that server and library agree on it.
    m_Server->AddPhone({kPhone, kCode, session, ""});
    DrainBridge(); // the new key piece
}

std::vector<BridgeRecordCopy> AppServerTest::ConnectAndDrain()
{
    m_Link->Connect();
    return DrainBridge();
}

std::vector<AppServerSim::SimFrame> AppServerTest::ServerFrames(uint16_t id) const
{
    std::vector<AppServerSim::SimFrame> frames;
    for (const AppServerSim::SimFrame& frame : m_Server->Received())
        if (frame.id == id)
            frames.push_back(frame);
    return frames;
}

std::string AppServerTest::ErrorLog() const
{
    return ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log");
}

void AppServerTest::Gui(int ctrlId, int type, const std::vector<std::string>& strings)
{
    CppMsgGuiEvent event;
    event.set_nctrlid(ctrlId);
    event.set_neventtype(type);
    for (const std::string& s : strings)
        event.add_infos(s);
    std::string bytes = event.SerializeAsString();
    // The length travels as a short, so a serialised event has to stay below 32768 bytes.
    SendReqToCpp(2, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
}

void AppServerTest::Answer(uint16_t request, uint16_t reply, const google::protobuf::MessageLite& message)
{
    // Partial serialisation lets a test answer with a message whose required fields are missing.
    m_Server->ScriptReply(request, {{reply, message.SerializePartialAsString()}}, true);
}

std::vector<BridgeRecordCopy> AppServerTest::Run(int ctrlId, int type, const std::vector<std::string>& strings)
{
    Gui(ctrlId, type, strings);
    m_Link->Pump();
    return DrainBridge();
}

std::vector<BridgeRecordCopy> AppServerTest::Push(uint16_t id, const google::protobuf::MessageLite& message)
{
    m_Server->Push(id, message.SerializePartialAsString());
    m_Link->Pump();
    return DrainBridge();
}

} // namespace LogicCpp
