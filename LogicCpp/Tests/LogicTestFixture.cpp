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
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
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
    ResetRecordLengthNotesForTests();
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

std::vector<unsigned char> LogicTest::DrainSend(int index)
{
    std::vector<unsigned char> block(static_cast<size_t>(GetSendNetMsgSize(index)));
    GetSendNetBuf(index, block.data());
    return block;
}

std::string LogicTest::Signature(const unsigned char* payload, int length, short id)
{
    return std::string(reinterpret_cast<const char*>(Singleton<AppLoginMgr>::Instance()->GenMd5(payload, length, id)),
                       16);
}

std::vector<BridgeRecordCopy> LogicTest::DrainBridge()
{
    bool failed = false;
    std::vector<BridgeRecordCopy> records = DrainBridgeRecords(&failed);
    EXPECT_FALSE(failed);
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

std::vector<std::vector<std::string>> LogicTest::StrInfos(const std::vector<BridgeRecordCopy>& records, short id)
{
    std::vector<std::vector<std::string>> all;
    for (const BridgeRecordCopy& record : records)
    {
        if (record.id != id)
            continue;
        CppMsgStrInfo info;
        EXPECT_TRUE(info.ParseFromString(record.payload));
        all.emplace_back(info.infos().begin(), info.infos().end());
    }
    return all;
}

} // namespace LogicCpp
