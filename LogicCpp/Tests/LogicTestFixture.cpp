#include "LogicCpp/Tests/LogicTestFixture.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/CppInfoGetter.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/FileOperator.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/OrvaneInterface/BridgeRecordReader.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Platform/Ios/DeviceUID.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"
#include "MsgCommon.pb.h"
#include "Platform/Keychain/Keychain.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace LogicCpp
{

void PushSetting(const std::string& key, const std::string& value)
{
    CppMsgKeyValuePair pair;
    pair.set_strkey(key);
    pair.set_strvalue(value);
    std::string bytes = pair.SerializeAsString();
    SendReqToCpp(CppMsgId_PushInfoToCpp, reinterpret_cast<unsigned char*>(bytes.data()),
                 static_cast<short>(bytes.size()));
}

void PushConnectionSettings(int network, int sendSlot, int recvSlot)
{
    PushSetting("AppNetworkIndex", std::to_string(network));
    PushSetting("AppSendEncryptorIndex", std::to_string(sendSlot));
    PushSetting("AppRecvEncryptorIndex", std::to_string(recvSlot));
}

void LogicTest::PushStartSettings() const
{
    PushSetting("persistentDataPath", m_Folder);
    PushSetting("logFilePath", m_Folder);
    PushSetting("isDebugBuild", "true");
    PushSetting("BinVersion", "1.0.3");
    PushSetting("ResVersion", "7");
}

void LogicTest::ResetLibrary()
{
    GuiEventDeliver::ResetForTests();
    NetWorkLogic::ResetForTests();
    Singleton<CSharpMsgReceiver>::ResetForTests();
    Singleton<CSharpMsgSender>::ResetForTests();
    Singleton<AppLoginMgr>::ResetForTests();
    Singleton<AppManager>::ResetForTests();
    Singleton<PassportMgr>::ResetForTests();
    Singleton<CppInfoGetter>::ResetForTests();
    Singleton<GameLoginCheckSettings>::ResetForTests();
    Singleton<GameManager>::ResetForTests();
    Singleton<LogModule>::ResetForTests();
    Singleton<FileOperator>::ResetForTests();
    Singleton<PlatFormFunc>::ResetForTests();
    Singleton<BufAdjustMgr>::ResetForTests();
    Singleton<EncryptorTable>::ResetForTests();
    Singleton<WireSettings>::ResetForTests();
    PlatFormDiff::SetClockForTests(nullptr);
    PlatFormDiff::ResetClockForTests();
    SetWallClockForTests(nullptr);
    PlatFormFunc::SetHooks(PlatformHooks());
    DeviceUID::SetVendorIdSourceForTests(nullptr);
}

void LogicTest::SetUp()
{
    ResetLibrary();
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-logic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Folder = pattern;
    KeychainSetFolder(m_Folder + "/state");
    // Quiet system-log lines; tests that look at them install their own hook.
    PlatformHooks hooks;
    hooks.systemLog = [](const char*) {};
    PlatFormFunc::SetHooks(hooks);
}

void LogicTest::TearDown()
{
    ResetLibrary();
    KeychainSetFolder(std::string());
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

std::vector<BridgeRecordCopy> LogicTest::DrainBridge()
{
    CSharpMsgSender* sender = Singleton<CSharpMsgSender>::Instance();
    std::vector<unsigned char> block(static_cast<size_t>(sender->GetReqBufSize()));
    sender->GetReqFromCpp(block.data());
    std::vector<BridgeRecordCopy> records;
    BridgeRecordReader reader(block.data(), block.size());
    BridgeRecord record;
    while (reader.Next(record))
        records.push_back({record.id, std::string(reinterpret_cast<const char*>(record.payload),
                                                  static_cast<size_t>(record.payloadLength))});
    EXPECT_FALSE(reader.Failed());
    return records;
}

std::string LogicTest::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LogicTest::WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace LogicCpp
