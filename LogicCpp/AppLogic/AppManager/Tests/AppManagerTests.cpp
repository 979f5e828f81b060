// The entry points, the start and destroy sequence, and the settings pushed under ids 4 and 8.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "Login.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

#include <string>

namespace LogicCpp
{

namespace
{
class AppManagerTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Log()->SetLogFilePath(Folder());
    }

    static AppManager* App() { return Singleton<AppManager>::Instance(); }
    static GameManager* Game() { return Singleton<GameManager>::Instance(); }
    static AppLoginMgr* Login() { return Singleton<AppLoginMgr>::Instance(); }
    static LogModule* Log() { return Singleton<LogModule>::Instance(); }
    static CSharpMsgReceiver* Receiver() { return Singleton<CSharpMsgReceiver>::Instance(); }

    static void Push(const std::string& key, const std::string& value)
    {
        CppMsgKeyValuePair pair;
        pair.set_strkey(key);
        pair.set_strvalue(value);
        std::string bytes = pair.SerializeAsString();
        SendReqToCpp(4, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    }

    static void PushBytes(const std::string& key, const std::string& value)
    {
        CppMsgKeyBytesPair pair;
        pair.set_strkey(key);
        pair.set_bytesvalue(value);
        std::string bytes = pair.SerializeAsString();
        SendReqToCpp(8, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    }

    static void SendGuiEvent(int ctrlId, int eventType)
    {
        CppMsgGuiEvent event;
        event.set_nctrlid(ctrlId);
        event.set_neventtype(eventType);
        std::string bytes = event.SerializeAsString();
        SendReqToCpp(2, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    }

    // Starts the library as the behaviours do, with an application connection.
    void StartWithAppNetwork()
    {
        int index = CreateNetWork(true, true, true);
        AppStart();
        Push("persistentDataPath", Folder());
        Push("AppNetworkIndex", std::to_string(index));
        AppStart2();
        DrainBridge(); // the key-piece request
    }

    std::string ErrorLog() const
    {
        return ReadFile(Folder() + "/CppError_" + DateText() + ".log");
    }

    static std::string DateText()
    {
        time_t now = time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        char text[16];
        strftime(text, sizeof(text), "%Y%m%d", &local);
        return text;
    }

    static size_t Count(const std::string& text, const std::string& piece)
    {
        size_t n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
};

std::vector<std::string> PayloadStrings(const std::string& payload)
{
    CppMsgStrInfo info;
    EXPECT_TRUE(info.ParseFromString(payload));
    return std::vector<std::string>(info.infos().begin(), info.infos().end());
}
} // namespace

TEST_F(AppManagerTest, StartTwiceRegistersEachHandlerOnce)
{
    AppStart();
    AppStart();
    for (short id : {2, 4, 8})
        EXPECT_EQ(Receiver()->HandlerCount(id), 1u) << id;
    EXPECT_EQ(GuiEventDeliver::Instance()->HandlerCount(1000), 1u);
    SendGuiEvent(1000, 0);
    EXPECT_EQ(DrainBridge().size(), 1u);
}

TEST_F(AppManagerTest, MainSceneStartReportsWhetherAStoredLoginExists)
{
    AppStart();
    struct Case
    {
        std::string session, phone;
        int eventType;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", "", 0, {"LoginDlg"}},
        {"", "13800138000", 0, {"LoginDlg"}},
        {"s", "13800138000", 0, {"HaveLogined"}},
        {"s", "13800138000", 5, {}},
    };
    for (const Case& c : cases)
    {
        App()->SetPersistentDataPath(Folder().c_str());
        Login()->SetPhoneNo(c.phone);
        ASSERT_TRUE(Login()->SetSession(c.session));
        DrainBridge(); // the new key piece
        SendGuiEvent(1000, c.eventType);
        std::vector<BridgeRecordCopy> records = DrainBridge();
        if (c.expected.empty())
        {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].id, 100);
        EXPECT_EQ(PayloadStrings(records[0].payload), c.expected);
    }
    SendGuiEvent(1001, 0);
    EXPECT_TRUE(DrainBridge().empty());
}

TEST_F(AppManagerTest, SecondStartWithoutAnApplicationConnectionRegistersNothing)
{
    AppStart();
    AppStart2();
    EXPECT_EQ(NetWorkLogic::NetworkCount(), 0u);
    EXPECT_GE(Count(ErrorLog(), "GetNetwork Error, Index:-1, ListSize:0"), 1u);
    // The login manager still asks for its key piece.
    std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 120);
    EXPECT_EQ(PayloadStrings(records[0].payload), std::vector<std::string>{"deskey"});
}

TEST_F(AppManagerTest, SecondStartRegistersOnTheApplicationConnectionAndDestroyEmptiesIt)
{
    StartWithAppNetwork();
    NetWorkLogic* network = NetWorkLogic::GetNetwork(0);
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE(HadRegNetMsgHandler(0, 44));
    EXPECT_EQ(network->Handlers().HandlerCount(44), 1u);
    AppStart2();
    EXPECT_EQ(network->Handlers().HandlerCount(44), 1u);

    unsigned char payload[] = {1, 2, 3};
    SendArrayData(0, 60, payload, 3);
    BackupNetMsg(0);
    SendArrayData(0, 61, payload, 3);
    EXPECT_GT(GetSendNetMsgSize(0), 0);

    AppDestory();
    EXPECT_FALSE(HadRegNetMsgHandler(0, 44));
    EXPECT_EQ(GetSendNetMsgSize(0), 0);
    SendBackupNetMsg(0);
    EXPECT_EQ(GetSendNetMsgSize(0), 0); // the backup went too
    for (short id : {2, 4, 8})
        EXPECT_FALSE(Receiver()->HadRegHandler(id));
    Push("BinVersion", "9.9");
    EXPECT_EQ(App()->GetBinVersion(), "");
    SendGuiEvent(1000, 0);
    EXPECT_EQ(GetReqBufSize(), 0);
}

TEST_F(AppManagerTest, UpdateAndPauseChangeNothing)
{
    AppStart();
    Push("BinVersion", "1.2");
    Update(0.25f);
    AppPause();
    OnConnectToAppServer();
    EXPECT_EQ(GetReqBufSize(), 0);
    EXPECT_EQ(App()->GetBinVersion(), "1.2");
    EXPECT_EQ(Receiver()->HandlerCount(4), 1u);
}

TEST_F(AppManagerTest, EntryPointsWithoutAConnectionDoNothing)
{
    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetSendNetMsgSize(3), 0);
    EXPECT_EQ(GetSendNetMsgSize_ConnMsg(-1), 0);
    GetSendNetBuf(3, buffer);
    GetSendNetBuf_ConnMsg(3, buffer);
    EXPECT_FALSE(HadRegNetMsgHandler(3, 1));
    HandleNetMsg(3, 1, buffer, 4, 4);
    EXPECT_EQ(BackupNetMsg(3), 0);
    SendBackupNetMsg(3);
    ClearBackupNetMsg(3);
    SendArrayData(3, 1, buffer, 4);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(Count(ErrorLog(), "GetNetwork Error, Index:3, ListSize:0"), 9u);
}

TEST_F(AppManagerTest, TextSettingsLandWhereTheyBelong)
{
    AppStart();
    Push("persistentDataPath", std::string("/data/app\0tail", 14));
    Push("logFilePath", Folder());
    Push("AppNetworkIndex", "3");
    Push("AppRecvEncryptorIndex", "12abc");
    Push("AppSendEncryptorIndex", "-7");
    Push("GameRecvEncryptorIndex", " 4");
    Push("GameSendEncryptorIndex", "x5");
    Push("GameUserId", "4294967297");
    Push("BinVersion", "1.0.3");
    Push("ResVersion", "20");
    Push("deviceModel", "iPad4,1");
    Push("operatingSystem", "iOS 7.1");
    Push("gamenetbufadjust", "1004:+2");
    EXPECT_STREQ(App()->GetPersistentDataPath(), "/data/app");
    EXPECT_EQ(Log()->GetLogFilePath(), Folder());
    EXPECT_EQ(App()->GetNetworkIndex(), 3);
    EXPECT_EQ(App()->GetRecvEncryptIndex(), 12);
    EXPECT_EQ(App()->GetSendEncryptIndex(), -7);
    EXPECT_EQ(Game()->GetRecvEncryptIndex(), 4);
    EXPECT_EQ(Game()->GetSendEncryptIndex(), 0);
    EXPECT_EQ(Game()->GetGameUserId(), 1u);
    EXPECT_EQ(App()->GetBinVersion(), "1.0.3");
    EXPECT_EQ(App()->GetResVersion(), "20");
    EXPECT_EQ(Login()->GetDeviceModel(), "iPad4,1");
    EXPECT_EQ(Login()->GetDeviceOS(), "iOS 7.1");
    EXPECT_EQ(Singleton<BufAdjustMgr>::Instance()->GetRules(), "1004:+2");
}

TEST_F(AppManagerTest, FlagsAreTrueOnlyForTheExactText)
{
    AppStart();
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"True", false}, {"TRUE", false},
                                                  {"1", false},   {"", false},     {"true ", false}};
    for (const auto& [value, expected] : cases)
    {
        Push("isDebugBuild", value);
        Push("isOrvaneEditor", value);
        EXPECT_EQ(App()->IsDebugBuilder(), expected) << value;
        EXPECT_EQ(App()->IsOrvaneEditor(), expected) << value;
    }
}

TEST_F(AppManagerTest, UnknownAndMiscasedKeysChangeNothing)
{
    AppStart();
    Push("persistentdatapath", "/elsewhere");
    Push("appNetworkIndex", "5");
    PushBytes("unknown", "x");
    PushBytes("PersistentDataPath", "/elsewhere");
    EXPECT_STREQ(App()->GetPersistentDataPath(), "");
    EXPECT_EQ(App()->GetNetworkIndex(), -1);
}

TEST_F(AppManagerTest, NetworkIndexThatIsNotANumberSelectsTheFirstConnection)
{
    CreateNetWork(true, false, false);
    AppStart();
    Push("AppNetworkIndex", "first");
    EXPECT_EQ(App()->GetNetworkIndex(), 0);
    EXPECT_EQ(App()->AppNetwork(), NetWorkLogic::GetNetwork(0));
    Push("AppNetworkIndex", "-1");
    EXPECT_EQ(App()->AppNetwork(), nullptr);
    EXPECT_GE(Count(ErrorLog(), "GetNetwork Error, Index:-1, ListSize:1"), 1u);
}

TEST_F(AppManagerTest, DeviceNameIsAlwaysThePlatformName)
{
    AppStart();
    Push("DeviceName", "Someone's phone");
    EXPECT_EQ(Login()->GetDeviceName(), "iPhone");
}

TEST_F(AppManagerTest, DeviceTokenIsSentOnlyWithAStoredLogin)
{
    StartWithAppNetwork();
    Push("DeviceName", "x");
    Push("DeviceToken", "token-without-login");
    EXPECT_EQ(GetSendNetMsgSize(0), 0);

    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("abc"));
    DrainBridge();
    Push("DeviceToken", std::string("tok\0en", 6));
    int size = GetSendNetMsgSize(0);
    ASSERT_GT(size, 20);
    std::vector<unsigned char> frame(static_cast<size_t>(size));
    GetSendNetBuf(0, frame.data());
    EXPECT_EQ(frame[0] | (frame[1] << 8), size);
    EXPECT_EQ(frame[2] | (frame[3] << 8), 44);
    MsgRegisterDeviceTokenC2S request;
    ASSERT_TRUE(request.ParseFromArray(frame.data() + 20, size - 20));
    EXPECT_EQ(request.devicetoken(), "tok");
    EXPECT_EQ(request.devicename(), "iPhone");
    const unsigned char* signature = Login()->GenMd5(frame.data() + 20, size - 20, 44);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.data() + 4), 16),
              std::string(reinterpret_cast<const char*>(signature), 16));
}

TEST_F(AppManagerTest, GameNetworkIndexRegistersOnItsConnection)
{
    CreateNetWork(true, false, false);
    CreateNetWork(true, false, false);
    AppStart();
    Push("GameNetworkIndex", "1");
    EXPECT_EQ(Game()->GetNetworkIndex(), 1);
    EXPECT_EQ(Game()->GameNetwork(), NetWorkLogic::GetNetwork(1));
}

TEST_F(AppManagerTest, KeyExchangeCodesKeyBothCiphers)
{
    EncryptorTable* ciphers = Singleton<EncryptorTable>::Instance();
    ciphers->CreateEncryptor(-1, 0, 0);
    ciphers->CreateEncryptor(-1, 0, 0);
    AppStart();
    Push("AppSendEncryptorIndex", "0");
    Push("AppRecvEncryptorIndex", "-1");
    App()->InitAppNetEncryptCode(0x11112222u, 0x33334444u);
    EXPECT_EQ(App()->GetSendEncryptIndex(), 0);
    EXPECT_EQ(App()->GetRecvEncryptIndex(), 2);
    for (int slot : {0, 2})
    {
        ASSERT_NE(ciphers->GetSlot(slot), nullptr);
        EXPECT_EQ(ciphers->GetSlot(slot)->code1, 0x11112222u);
        EXPECT_EQ(ciphers->GetSlot(slot)->code2, 0x33334444u);
    }
    EXPECT_EQ(ciphers->GetSlot(1)->code1, 0u);
}

TEST_F(AppManagerTest, BytesSettingsLandWhereTheyBelong)
{
    AppStart();
    PushBytes("persistentDataPath", std::string("/data/bytes\0rest", 16));
    PushBytes("logFilePath", Folder() + "/logs");
    EXPECT_STREQ(App()->GetPersistentDataPath(), "/data/bytes");
    EXPECT_EQ(Log()->GetLogFilePath(), Folder() + "/logs");
}

} // namespace LogicCpp
