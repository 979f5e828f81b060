/*
 * Holds, for each of the two kinds, a map from passport name to the time of its last success. The
 * constructor fills both maps from disk, a question looks up the name and turns its time into
 * seconds left, and a recorded success rewrites the whole file of that kind. CanReqCheck changes
 * nothing for a new passport, so a caller must follow a success with SaveLastReqTime.
 */
#include "game/AppLogic/SecureLockOperIntervalMgr.h"

#include "game/AppLogic/AccountStoreFile.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace AppLogic
{
namespace Store = AccountStoreFile;
using GameContent::Config::CommonConfig;

namespace
{
constexpr const char* kLockStore = "lock request intervals";

// The login's folder; empty without a login.
std::string LoginFolder()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    if (account.empty())
        return std::string();
    return Base::PahtUtils::PersistentPathOf({account});
}
} // namespace

SecureLockOperIntervalMgr::SecureLockOperIntervalMgr()
{
    // The slots are written by number here and must agree with Index: 0 for the game lock, 1 for
    // the logon lock.
    m_Kinds[0].interval = Store::IntervalTicks(CommonConfig::kGameUnlockIntervalKey);
    m_Kinds[0].textId = kGameLockTextId;
    m_Kinds[1].interval = Store::IntervalTicks(CommonConfig::kLogonLockIntervalKey);
    m_Kinds[1].textId = kLogonLockTextId;
    LoadFromFile(SecureLockType::GameLock);
    LoadFromFile(SecureLockType::LogonLock);
}

std::string SecureLockOperIntervalMgr::FilePath(SecureLockType kind)
{
    const std::string folder = LoginFolder();
    if (folder.empty())
        return std::string();
    // The slot number becomes part of the file name, so the logon lock uses
    // SecureLockInterval1.xml. Renumbering the slots would make each kind read the other's times.
    return folder + "/" + kFilePattern + std::to_string(static_cast<int>(Index(kind))) + ".xml";
}

float SecureLockOperIntervalMgr::GetLeaveTime(const std::string& passportName, SecureLockType kind)
{
    Kind& entry = m_Kinds[Index(kind)];
    // A find instead of operator[], so that asking about an unknown passport adds no entry that a
    // later save would write.
    const auto found = entry.times.find(passportName);
    if (found == entry.times.end())
        return 0.0f;
    const int64_t now = Store::UtcTicksNow();
    // The time is corrected inside the map first, so both the save and the calculation below use
    // the moved value.
    if (Store::Reanchor(found->second, now))
        SaveToFile(kind);
    return Store::LeaveSeconds(found->second, entry.interval, now);
}

bool SecureLockOperIntervalMgr::CanReqCheck(const std::string& passportName, SecureLockType kind)
{
    if (GetLeaveTime(passportName, kind) <= Store::kAllowedLeave)
        return true;
    const Kind& entry = m_Kinds[Index(kind)];
    // Ticks to whole minutes: 3,000,000,000 ticks are 300 seconds, so 5. The message names the
    // full interval, not the time left.
    const int64_t minutes = entry.interval / 1000 / 10000 / 60;
    ZQ::ShowOk(entry.textId, {minutes});
    return false;
}

void SecureLockOperIntervalMgr::SaveLastReqTime(const std::string& passportName, SecureLockType kind)
{
    // Adds the passport or replaces its earlier time, so a name has one entry.
    m_Kinds[Index(kind)].times[passportName] = Store::UtcTicksNow();
    SaveToFile(kind);
}

void SecureLockOperIntervalMgr::ReadDocument(const XMLParse::XMLTagPtr& root, TimeMap& times)
{
    if (!root)
        return;
    for (const XMLParse::XMLTagPtr& entry : root->allInside(kEntryName))
    {
        const auto name = Store::ChildText(entry, kNameName);
        const auto time = Store::ChildText(entry, kTimeName);
        int64_t ticks = 0;
        if (!name || !time || !Store::ParseInt64(*time, ticks))
        {
            LogModule::Warn("{0}: an entry without a name or a time is skipped", kLockStore);
            continue;
        }
        // Entries are merged into what the map holds: names absent from the file stay, and of two
        // entries with the same name the later one wins.
        times[*name] = ticks;
    }
}

void SecureLockOperIntervalMgr::LoadFromFile(SecureLockType kind)
{
    ReadDocument(Store::Read(FilePath(kind), kRootName, kLockStore), m_Kinds[Index(kind)].times);
}

void SecureLockOperIntervalMgr::SaveToFile(SecureLockType kind) const
{
    const std::string folder = LoginFolder();
    // The login's folder may not exist yet, so it is made before the write. Without a login or a
    // folder nothing is written, and the times stay in memory.
    if (folder.empty() || !Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        return;
    XMLParse::XMLTag root(kRootName);
    for (const auto& [name, ticks] : m_Kinds[Index(kind)].times)
    {
        const XMLParse::XMLTagPtr entry = root.AddChild(kEntryName);
        entry->AddChild(kNameName, name);
        entry->AddChild(kTimeName, std::to_string(ticks));
    }
    Store::Write(FilePath(kind), root, kLockStore);
}
} // namespace AppLogic
