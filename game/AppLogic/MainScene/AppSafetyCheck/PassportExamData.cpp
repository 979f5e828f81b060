#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"

#include "game/AppLogic/AccountStoreFile.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::AppSafetyCheck
{
namespace Store = AccountStoreFile;

namespace
{
constexpr const char* kExamStore = "safety-check records";
constexpr const char* kSecKey = "SecKey";
constexpr const char* kLogonLock = "LogonLock";
constexpr const char* kIdCardStatus = "IdCardStatus";
constexpr const char* kSecPhone = "SecPhone";
constexpr const char* kSecQuestion = "SecQuestion";
constexpr const char* kSecEmail = "SecEmail";
constexpr const char* kPwdLevel = "PwdLevel";
constexpr const char* kAccountLevel = "AccountLevel";
constexpr const char* kNeedCheckAgain = "NeedCheckAgain";

void Number(const XMLParse::XMLTagPtr& root, const char* name, int32_t& field)
{
    const auto text = Store::ChildText(root, name);
    if (text && !Store::ParseInt32(*text, field))
    {
        LogModule::Warn("{0}: {1} is no number", kExamStore, name);
        field = 0;
    }
}

void Text(const XMLParse::XMLTagPtr& root, const char* name, std::string& field)
{
    if (const auto text = Store::ChildText(root, name))
        field = *text;
}
} // namespace

void PassportExamData::ProcessData()
{
    failCount = 0;
    riskCount = 0;
    const auto check = [this](bool& flag, bool passed, bool counts)
    {
        flag = passed;
        if (passed)
            return;
        ++failCount;
        if (counts)
            ++riskCount;
    };
    check(logonLockOn, logonLock == 1, true);
    check(idCardBound, idCardStatus > 0, true);
    check(secKeyBound, secKey == 1, false);
    check(secQuestionSet, secQuestion == 1, true);
    check(pwdStrong, pwdLevel == 2, true);
    check(phoneBound, !secPhone.empty(), true);
    check(emailBound, !secEmail.empty(), true);
}

std::string PassportExamData::FolderOf(const std::string& passport)
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    if (account.empty() || passport.empty())
        return std::string();
    return Base::PahtUtils::PersistentPathOf({account, passport});
}

std::string PassportExamData::FileOf(const std::string& passport)
{
    const std::string folder = FolderOf(passport);
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

void PassportExamData::SaveFile() const
{
    const std::string folder = FolderOf(passport);
    if (folder.empty() || !Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        return;
    XMLParse::XMLTag root(kRootName);
    Store::AddChild(root, kSecKey, std::to_string(secKey));
    Store::AddChild(root, kLogonLock, std::to_string(logonLock));
    Store::AddChild(root, kIdCardStatus, std::to_string(idCardStatus));
    Store::AddChild(root, kSecPhone, secPhone);
    Store::AddChild(root, kSecQuestion, std::to_string(secQuestion));
    Store::AddChild(root, kSecEmail, secEmail);
    Store::AddChild(root, kPwdLevel, std::to_string(pwdLevel));
    Store::AddChild(root, kAccountLevel, std::to_string(accountLevel));
    Store::AddChild(root, kNeedCheckAgain, needCheckAgain ? "True" : "False");
    Store::AddChild(root, kCheckTimeName, checkTime);
    const std::string path = folder + "/" + kFileName;
    if (Store::Write(path, root, kExamStore))
        LogModule::LogDebug("{0}: saved {1}", kExamStore, path);
}

std::shared_ptr<PassportExamData> PassportExamData::ReadDocument(const XMLParse::XMLTagPtr& root,
                                                                 const std::string& passport)
{
    if (!root)
        return nullptr;
    auto record = std::make_shared<PassportExamData>();
    record->passport = passport;
    Number(root, kSecKey, record->secKey);
    Number(root, kLogonLock, record->logonLock);
    Number(root, kIdCardStatus, record->idCardStatus);
    Text(root, kSecPhone, record->secPhone);
    Number(root, kSecQuestion, record->secQuestion);
    Text(root, kSecEmail, record->secEmail);
    Number(root, kPwdLevel, record->pwdLevel);
    Number(root, kAccountLevel, record->accountLevel);
    if (const auto text = Store::ChildText(root, kNeedCheckAgain);
        text && !Store::ParseBool(*text, record->needCheckAgain))
        LogModule::Warn("{0}: {1} is no truth value", kExamStore, kNeedCheckAgain);
    Text(root, kCheckTimeName, record->checkTime);
    record->ProcessData();
    return record;
}

std::shared_ptr<PassportExamData> PassportExamData::LoadFromFile(const std::string& passport)
{
    const std::string path = FileOf(passport);
    if (path.empty())
        return nullptr;
    return ReadDocument(Store::Read(path, kRootName, kExamStore), passport);
}
} // namespace AppLogic::MainScene::AppSafetyCheck
