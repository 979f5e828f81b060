#pragma once
// The account stores' tests: a fresh native library (whose login gives the account name), a
// scratch home of the test's own, a recording view of the common dialogs, a pinned clock, and a
// common table holding the rows a test sets. Stores are singletons: each test releases them.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class AccountStoreTest : public LogicCpp::LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome(
            std::string("account-stores-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dialogs = std::make_unique<CommonDlgRecorder>();
        MessageHelper::ResetForTests();
        GameContent::Config::StrDefConfig::ResetForTests();
        Singleton<GameContents>::Get()->common = std::make_unique<GameContent::Config::CommonConfig>();
        LoadCommon();
        SetAccount(kAccount);
        PinSeconds(kStart);
    }
    void TearDown() override
    {
        Base::TimeStamp::SetNowTicksForTests(std::nullopt);
        Singleton<GameContents>::Release();
        MessageHelper::ResetForTests();
        dialogs.reset();
        folders.reset();
        LogicTest::TearDown();
    }

    static void SetAccount(const std::string& account)
    {
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(account);
    }
    // Unix seconds (and tenths of a microsecond) on the pinned clock.
    static void PinSeconds(int64_t seconds) { Base::TimeStamp::SetNowForTests(seconds); }
    static void PinTicks(int64_t unixTicks) { Base::TimeStamp::SetNowTicksForTests(unixTicks); }

    // A common-table row, replacing one of the same key; the table is reloaded.
    void SetCommon(const std::string& key, int32_t value)
    {
        std::erase_if(m_CommonRows.items, [&](const auto& row) { return row->ConfigKey == key; });
        auto row = std::make_shared<DataConfig::CommonConfig>();
        row->ConfigKey = key;
        row->nValue = value;
        m_CommonRows.items.push_back(row);
        LoadCommon();
    }
    void LoadCommon()
    {
        Singleton<GameContents>::Get()->common->Load(
            std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &m_CommonRows));
    }

    static std::string Persistent() { return Base::PahtUtils::PersistentDataPath(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static constexpr const char* kAccount = "13800000000";
    static constexpr int64_t kStart = 1750000000; // 2025-06-15, unix seconds
    std::unique_ptr<GameFolderScope> folders;
    std::unique_ptr<CommonDlgRecorder> dialogs;

private:
    DataConfig::CommonConfigArray m_CommonRows;
};
