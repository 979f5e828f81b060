#pragma once
// The message classes' tests: a clean native library, game data, tables and event bus, a
// recorder of the common dialogs and of the events the handlers raise, and a simulated game
// server in-process behind the native library's game connection.
#include "LogicCpp/Tests/GameServerLink.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Monster/NoticeInfo.h"
#include "tools/gameserver-sim/GameServerSim.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgItemInfoEx;
}
} // namespace CppMsg

namespace GameLogic
{
class GameManager;
class HeroData;
class Item;
class ItemContainer;
} // namespace GameLogic

namespace LogicCpp
{
class RecordBuilder;
}

namespace StructMsgTesting
{
constexpr uint32_t kAccount = 4001;
constexpr uint32_t kConnectValue = 0xC0FFEE11u;
constexpr uint32_t kUser = 77;
constexpr int64_t kNow = 1700000000;

// Item types of the tiny table: an ordinary item, a creature, a demon creature, an egg, an
// equipment-type-0 item and a worn item. The digits of a type id make it a creature (107 in
// its ten-thousands) or an egg (108). kUnknownType is not in the table.
constexpr uint32_t kPlainType = 1001;
constexpr uint32_t kPlainReqGod = 7; // the god requirement of the plain type's row
constexpr uint32_t kCreatureType = 1073456;
constexpr uint32_t kDemonCreatureType = 1073457;
constexpr uint32_t kEggType = 1080001;
constexpr uint32_t kAnyPlaceType = 3001;
constexpr uint32_t kWornType = 3002;
constexpr uint32_t kUnknownType = 999999;

// The bytes of a record as the simulated server receives it.
std::string RecordBytes(const LogicCpp::RecordBuilder& record);
// The size of a record of head bytes, a counted-string list of the texts and padding bytes.
size_t StringsRecordSize(size_t head, const std::vector<std::string>& texts, size_t padding);
// The piece repeated.
std::string Repeat(const std::string& piece, int times);
// The ids of a container's items in order; none for a missing container.
std::vector<uint32_t> ItemIds(const GameLogic::ItemContainer* container);

// A request and the record the server must get for it (empty: nothing is sent).
struct RequestCase
{
    const char* name;
    std::function<void()> send;
    uint16_t id;
    std::string record;
};

class DialogRecorder : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    std::vector<std::string> lines;
    std::shared_ptr<GameLogic::Item> tipItem;
    void ShowTip(const std::string& text, float seconds) override;
    void CloseWait(bool immediately) override;
    void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                int number) override;
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>& item) override;
    // Records "input:message/title/ok/cancel" and keeps the callback to answer with.
    VqGUI::CommonDlg::CommonDlgCallBackEx inputCallback;
    void ShowInputOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBackEx& callback,
                           const std::string& title, const std::string& okText, const std::string& cancelText) override;
    void ShowAutoUpdate(const std::string& notesUrl, int kind) override
    {
        lines.push_back("update:" + notesUrl + "/" + std::to_string(kind));
    }
    void ShowOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack&, const std::string&,
                      const std::string&, const std::string&) override
    {
        lines.push_back("okcancel:" + message);
    }
    void ShowWait(const std::string& message, const std::string&, const VqGUI::CommonDlg::CommonDlgCallBack&, float,
                  float) override
    {
        lines.push_back("wait:" + message);
    }
    VqGUI::CommonDlg::NotNetworkPanel* GetNotNetwork() override { return nullptr; }
    void SetNotNetworkActive(bool) override {}
};

// Every event the message classes raise, as "id" or "id:args".
class EventRecorder
{
public:
    std::vector<std::string> events;
    void Listen();
    void OnItemPackage(int v) { events.push_back("92:" + std::to_string(v)); }
    void OnPlayerWindow(int v) { events.push_back("97:" + std::to_string(v)); }
    void OnComposer(int v) { events.push_back("98:" + std::to_string(v)); }
    void OnMerge(MonsterMergeDlg::NoticeInfo n)
    {
        events.push_back("93:" + std::to_string(n.kind) + "," + std::to_string(n.value));
    }
    void OnPackage(GameMonsterPackageMain::NoticeInfo n)
    {
        events.push_back("94:" + std::to_string(n.kind) + "," + std::to_string(n.value));
    }
    void OnPetAttributes(bool inFirst) { events.push_back(std::string("79:") + (inFirst ? "1" : "0")); }
    void OnResumed() { events.push_back("47"); }
    void OnItemInfoEx(std::shared_ptr<CppMsg::CppMsgItemInfoEx> msg);
};

class StructMsgTest : public LogicCpp::LogicTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static GameLogic::GameManager& Game();
    static GameLogic::HeroData& Hero();
    // Dispatches a bridge message on the native-message receiver's table.
    template<class T>
    static void Deliver(int16_t id, std::shared_ptr<T> msg);
    // A held item of the type in the hero's container.
    static std::shared_ptr<GameLogic::Item> Give(uint32_t id, uint32_t type, int containerType);

    // The simulated game server: connect and the managed connect request; the server queues
    // the user information, then the records of `afterLogin`.
    void StartSession();
    std::vector<std::pair<uint16_t, std::string>> afterLogin;
    // Sends what the library queued and returns the frames the server got since the last call.
    std::vector<GameServerSim::GameFrame> ServerFrames();
    // Sends each request and checks what reached the server.
    void ExpectRequests(const std::vector<RequestCase>& cases);
    // Hands the server's frames to the library and the bridge records to the receiver.
    void Pump(int frames = 1);

    DialogRecorder dialogs;
    EventRecorder recorder;
    std::vector<std::string> logLines;
    std::unique_ptr<GameServerSim::GameServer> server;
    std::unique_ptr<LogicCpp::GameServerLink> link;
};
} // namespace StructMsgTesting

#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/Singleton.h"

template<class T>
void StructMsgTesting::StructMsgTest::Deliver(int16_t id, std::shared_ptr<T> msg)
{
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.HandleMsg(id, msg);
}
