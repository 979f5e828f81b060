// The account stores' file readers and the passport record codec, as a damaged or foreign file
// could hand them bytes. Input: the first byte picks the reader (the SMS throttle, the lock
// intervals, the passport cache, a safety-check record, the login records, one passport
// record's bytes, the keychain item of the native library's values); the rest is the file.
// A reader keeps what is whole and skips the rest; it never reads past the text.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/SecureLockOperIntervalMgr.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/GameLog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace AccountStoresFuzz
{
using namespace AppLogic;
namespace Store = AccountStoreFile;

XMLParse::XMLTagPtr Root(const std::string& text, const char* name)
{
    return Store::Parse(text, name, "fuzz");
}
} // namespace AccountStoresFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AccountStoresFuzz;
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 70000)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    static PassportInfoMgr passports;
    switch (data[0] % 7)
    {
    case 0:
    {
        SMSReqInfo info;
        SMSCheckCodeMgr::ReadDocument(Root(text, SMSCheckCodeMgr::kRootName), info);
        break;
    }
    case 1:
    {
        SecureLockOperIntervalMgr::TimeMap times;
        SecureLockOperIntervalMgr::ReadDocument(Root(text, SecureLockOperIntervalMgr::kRootName), times);
        break;
    }
    case 2:
    {
        for (const auto& record : passports.ReadDocument(Root(text, PassportInfoMgr::kRootName)))
            if (!record)
                std::abort();
        break;
    }
    case 3:
    {
        auto record = MainScene::AppSafetyCheck::PassportExamData::ReadDocument(
            Root(text, MainScene::AppSafetyCheck::PassportExamData::kRootName), "p");
        if (record && (record->failCount < 0 || record->failCount > 7 || record->riskCount > record->failCount))
            std::abort();
        break;
    }
    case 4:
    {
        std::array<uint32_t, 2> times{};
        bool has0 = false, has1 = false;
        const auto list = MainScene::ConnectionLog::LoginRecordData::ReadDocument(
            Root(text, MainScene::AppSafetyCheck::PassportExamData::kRootName), "p", times, has0, has1);
        if (list.size() > MainScene::ConnectionLog::LoginRecordData::kRecordLimit)
            std::abort();
        break;
    }
    case 5:
    {
        const int length = text.empty() ? 0 : static_cast<uint8_t>(text[0]) * 256 + static_cast<int>(text.size());
        passports.DeserializeInfo(text, static_cast<int>(text.size()));
        passports.DeserializeInfo(text, length);
        break;
    }
    default:
    {
        GameLogic::PlayerPreferenceData::NativeValues values;
        if (GameLogic::PlayerPreferenceData::ParseNativeValues(text, values) &&
            GameLogic::PlayerPreferenceData::SerializeNativeValues(values).size() > text.size())
            std::abort();
        break;
    }
    }
    return 0;
}
