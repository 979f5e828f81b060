/*
 * Prepares and takes down the world the message tests run in, and turns what the code under test
 * does into strings a test can compare. SetUp resets the shared singletons and tables, then
 * installs the log sink, the dialog recorder and the event recorder, so their output ends up in
 * plain vectors. Requests travel from the library over the link to the simulated server, where
 * ServerFrames collects them; Pump carries the server's answers back to the receiver's handlers.
 * StartSession has to run before ServerFrames, ExpectRequests or Pump, because it creates the
 * server and the link they use.
 */
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/GameLogic/Item.h"
#include "game/Global/GameLog.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/StructMsg/LoginMsgs.h"

#include <cstring>
#include <gtest/gtest.h>

namespace StructMsgTesting
{
std::string RecordBytes(const LogicCpp::RecordBuilder& record)
{
    return std::string(record.Record().begin(), record.Record().end());
}

// Adds the head, one count byte, the padding, and for each text one length byte plus its
// characters. Head 20, padding 3 and the texts "Mira" and "hi" give 24 + 5 + 3 = 32.
size_t StringsRecordSize(size_t head, const std::vector<std::string>& texts, size_t padding)
{
    size_t size = head + 1 + padding;
    for (const auto& t : texts)
        size += 1 + t.size();
    return size;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

std::vector<uint32_t> ItemIds(const GameLogic::ItemContainer* container)
{
    std::vector<uint32_t> ids;
    if (container != nullptr)
        for (const auto& item : container->Items())
            ids.push_back(item->Id());
    return ids;
}

void DialogRecorder::ShowTip(const std::string& text, float seconds)
{
    // The cast drops the fraction, so 2.0 and 2.9 seconds are both recorded as "/2".
    lines.push_back("tip:" + text + "/" + std::to_string(static_cast<int>(seconds)));
}

void DialogRecorder::CloseWait(bool immediately)
{
    lines.push_back(std::string("wait closed:") + (immediately ? "1" : "0"));
}

void DialogRecorder::ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                            int number)
{
    // Of the callback only its presence is recorded, as "cb" or "none"; it is neither called nor
    // kept.
    lines.push_back("ok:" + text + "/" + (onOk ? "cb" : "none") + "/" + second + "/" + std::to_string(number));
}

void DialogRecorder::OpenItemTip(const std::shared_ptr<GameLogic::Item>& item)
{
    // Shares ownership, so a test can still inspect the item after the caller has let go of it. A
    // null item is recorded as id 0.
    tipItem = item;
    lines.push_back("item tip:" + std::to_string(item ? item->Id() : 0));
}

void DialogRecorder::ShowInputOkCancel(const std::string& message,
                                       const VqGUI::CommonDlg::CommonDlgCallBackEx& callback, const std::string& title,
                                       const std::string& okText, const std::string& cancelText)
{
    inputCallback = callback;
    lines.push_back("input:" + message + "/" + title + "/" + okText + "/" + cancelText);
}

void EventRecorder::OnItemInfoEx(std::shared_ptr<CppMsg::CppMsgItemInfoEx> msg)
{
    events.push_back("77:" + std::to_string(msg->ucAction));
}

// The handlers are bound to this object by pointer, so the recorder must stay alive as long as
// they can be called.
void EventRecorder::Listen()
{
    MessageHelper::AddListener(
        MessageName::ItemInfoExReceived,
        MessageHandler<std::shared_ptr<CppMsg::CppMsgItemInfoEx>>::Bind<&EventRecorder::OnItemInfoEx>(this));
    MessageHelper::AddListener(MessageName::ItemPackageReceived,
                               MessageHandler<int>::Bind<&EventRecorder::OnItemPackage>(this));
    MessageHelper::AddListener(MessageName::PlayerWindowChanged,
                               MessageHandler<int>::Bind<&EventRecorder::OnPlayerWindow>(this));
    MessageHelper::AddListener(MessageName::MessageComposerAction,
                               MessageHandler<int>::Bind<&EventRecorder::OnComposer>(this));
    MessageHelper::AddListener(MessageName::PetMergeChanged,
                               MessageHandler<MonsterMergeDlg::NoticeInfo>::Bind<&EventRecorder::OnMerge>(this));
    MessageHelper::AddListener(
        MessageName::PetPackageChanged,
        MessageHandler<GameMonsterPackageMain::NoticeInfo>::Bind<&EventRecorder::OnPackage>(this));
    MessageHelper::AddListener(MessageName::PetAttributesReceived,
                               MessageHandler<bool>::Bind<&EventRecorder::OnPetAttributes>(this));
    MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                               MessageHandler<>::Bind<&EventRecorder::OnResumed>(this));
}

namespace
{
// Runs at both ends of a test, so that it neither starts from an earlier test's state nor leaves
// its own behind. References obtained through Game() or Hero() before this call must not be used
// after it.
void ResetStructMsgWorld()
{
    MessageHelper::ResetForTests();
    Singleton<GameLogic::GameManager>::Release();
    Singleton<GameLogic::GameTickMsgMgr>::Release();
    Singleton<GameLogic::ChatLogic>::Release();
    Singleton<GameLogic::ChatHistory>::Release();
    Singleton<Base::RemoteLog::GameLoginLog>::Release();
    VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
    GameContent::Config::ItemTypeConfig::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    Data::VqXmlData::Instance().ResetForTests();
    // The view is a plain pointer to a member of the running test, so it has to be cleared before
    // that test object is destroyed.
    VqGUI::CommonDlg::GuiCommonDlg::SetView(nullptr);
    Base::TimeStamp::SetNowForTests(std::nullopt);
    LogModule::SetDebugMode(false);
}
} // namespace

void StructMsgTest::SetUp()
{
    LogicTest::SetUp();
    // Has to precede the steps below: it switches debug mode off, removes the dialog view and
    // unsets the fixed time, and would undo them if it came later.
    ResetStructMsgWorld();
    SetGameLogSink([this](GameLogLevel, const std::string& text) { logLines.push_back(text); });
    // The handlers' debug lines are part of what these tests read; they are written in debug
    // mode only.
    LogModule::SetDebugMode(true);
    Base::TimeStamp::SetNowForTests(kNow);
    VqGUI::CommonDlg::GuiCommonDlg::SetView(&dialogs);
    recorder.Listen();
    using GameContent::Config::ItemTypeConfig;
    DataConfig::ItemType plain;
    plain.uID = kPlainType;
    plain.ucEquipType = 1;
    plain.nReqGod = kPlainReqGod;
    ItemTypeConfig::Add(plain);
    ItemTypeConfig::Add(kCreatureType, 0, 1);
    ItemTypeConfig::Add(kDemonCreatureType, 0, 1, 1);
    ItemTypeConfig::Add(kEggType, 0, 1);
    ItemTypeConfig::Add(kAnyPlaceType, 0, 0);
    ItemTypeConfig::Add(kWornType, 0, 3);
    // Gives these ids recognisable texts, such as "T10170({0})" for 10170, so an expected string
    // shows which id was looked up and where its argument went.
    for (int id : {10170, 30086, 30087, 30088, 30158, 30159, 30179})
        GameContent::Config::StrDefConfig::SetStr(id, "T" + std::to_string(id) + "({0})");
    Singleton<GameLogic::GameManager>::Instance()->Initialize();
}

void StructMsgTest::TearDown()
{
    // The link was built on *server, so it goes first and never outlives the server it refers to.
    link.reset();
    server.reset();
    ResetStructMsgWorld();
    // The sink's lambda captures this test. It stays installed through the reset, while logLines
    // still exists, and must be gone before the test object is.
    SetGameLogSink(nullptr);
    LogicTest::TearDown();
}

GameLogic::GameManager& StructMsgTest::Game()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

GameLogic::HeroData& StructMsgTest::Hero()
{
    return Game().GetHeroData();
}

// Returns null, with no item added, when Create refuses the id and type. The container type must
// be one the hero has, since the container is used directly.
std::shared_ptr<GameLogic::Item> StructMsgTest::Give(uint32_t id, uint32_t type, int containerType)
{
    auto item = std::make_shared<GameLogic::Item>();
    if (!item->Create(id, type))
        return nullptr;
    Hero().GetContainer(containerType)->AddItem(item);
    return item;
}

// Ends with the connect request sent but the answers not yet handled; that takes a Pump. Fill
// afterLogin before calling, because the server is built from settings that take its content here.
void StructMsgTest::StartSession()
{
    AppStart();
    PushStartSettings();
    GameServerSim::GameSimSettings settings;
    // The length comes from the destination, so the library's seed must be at least as long as the
    // server's field.
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    settings.accountId = kAccount;
    settings.connectData = kConnectValue;
    settings.userId = kUser;
    settings.afterLogin = afterLogin;
    server = std::make_unique<GameServerSim::GameServer>(settings);
    link = std::make_unique<LogicCpp::GameServerLink>(*server);
    link->Connect();
    DrainBridge();
    Game().SetIsDoingLoginGame(true);
    Network::StructMsg::MsgConnect::SendConnectGameServerMsg(kAccount, kConnectValue);
    link->Flush();
}

std::vector<GameServerSim::GameFrame> StructMsgTest::ServerFrames()
{
    // Without this flush a request that is still queued would be missing here and turn up in the
    // next call's result.
    link->Flush();
    std::vector<GameServerSim::GameFrame> frames = server->Received();
    server->ClearReceived();
    return frames;
}

// Each case drains the server, so its frames can't be counted for the next one. Frames left from
// before the call would count towards the first case, so drain them beforehand.
void StructMsgTest::ExpectRequests(const std::vector<RequestCase>& cases)
{
    for (const RequestCase& c : cases)
    {
        c.send();
        const auto frames = ServerFrames();
        if (c.record.empty())
        {
            EXPECT_TRUE(frames.empty()) << c.name;
            continue;
        }
        // A failure here leaves only this function: the remaining cases are skipped while the
        // calling test goes on. It also protects the frames[0] reads below.
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0].id, c.id) << c.name;
        EXPECT_EQ(frames[0].payload, c.record) << c.name;
    }
}

void StructMsgTest::Pump(int frames)
{
    // The order matters: Receive gives the frames to the library, and OnUpdate then lets the
    // receiver handle what the library made of them.
    link->Receive(frames);
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate();
}
} // namespace StructMsgTesting
