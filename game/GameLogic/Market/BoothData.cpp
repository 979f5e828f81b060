/*
 * Holds the items of a booth, the three browser slots, and the favourite booth numbers with their
 * file. The favourites are one static list shared by every BoothData; changes are made in memory,
 * and SwitchFavorite and ClearAllFavorites then write the whole list out. The file's folder is
 * worked out anew from the current character at each load and save, so after a change of character
 * the list has to be loaded before it is switched, or the old character's numbers go into the new
 * one's file.
 */
#include "game/GameLogic/Market/BoothData.h"

#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace GameLogic::Market
{
// ---- Booth ----

int Booth::GetItemAmount() const
{
    return m_Items ? static_cast<int>(m_Items->size()) : 0;
}

void Booth::AddItem(const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    // Removing first keeps ids unique: adding 1 again to 1, 2, 3 leaves 2, 3, 1.
    DelItem(item->Id());
    if (!m_Items)
        m_Items.emplace();
    m_Items->push_back(item);
}

void Booth::DelItem(uint32_t itemId)
{
    if (!m_Items)
        return;
    // Erasing shifts the later items down, so positions for GetItemByIndex do not outlive a
    // deletion.
    const auto found =
        std::find_if(m_Items->begin(), m_Items->end(), [&](const auto& item) { return item && item->Id() == itemId; });
    if (found != m_Items->end())
        m_Items->erase(found);
}

std::shared_ptr<Item> Booth::GetItemByID(uint32_t itemId) const
{
    if (m_Items)
        for (const auto& item : *m_Items)
            if (item && item->Id() == itemId)
                return item;
    return nullptr;
}

std::shared_ptr<Item> Booth::GetItemByIndex(int position) const
{
    if (!m_Items || position < 0 || position >= GetItemAmount())
        return nullptr;
    return (*m_Items)[static_cast<size_t>(position)];
}

void Booth::Clear()
{
    m_Items.reset();
    m_Number = 0;
    m_Name.clear();
}

// ---- BoothData ----

std::optional<std::vector<uint32_t>> BoothData::s_FavoriteList;

BoothData::BoothData()
    : currentSlot(std::make_unique<Booth>()), previousSlot(std::make_unique<Booth>()),
      nextSlot(std::make_unique<Booth>())
{
}

// Clears the booths in place, which leaves pointers to them valid.
void BoothData::Reset()
{
    currentSlot->Clear();
    previousSlot->Clear();
    nextSlot->Clear();
}

int BoothData::GetFavoriteAmount()
{
    return s_FavoriteList ? static_cast<int>(s_FavoriteList->size()) : 0;
}

uint32_t BoothData::GetFavoriteByIndex(int position)
{
    if (!s_FavoriteList || position < 0 || position >= GetFavoriteAmount())
        return 0;
    return (*s_FavoriteList)[static_cast<size_t>(position)];
}

bool BoothData::CheckFavorite(uint32_t number)
{
    return s_FavoriteList && std::find(s_FavoriteList->begin(), s_FavoriteList->end(), number) != s_FavoriteList->end();
}

void BoothData::AddToFavoriteList(uint32_t number)
{
    // Checked before the list is made, so a refused number leaves no empty list behind.
    if (number < kFirstBooth || number > kLastBooth)
        return;
    if (!s_FavoriteList)
        s_FavoriteList.emplace();
    s_FavoriteList->push_back(number);
    SortFavoriteList();
}

void BoothData::DeleteFromFavoriteList(uint32_t number)
{
    if (!s_FavoriteList)
        return;
    const auto found = std::find(s_FavoriteList->begin(), s_FavoriteList->end(), number);
    if (found != s_FavoriteList->end())
        s_FavoriteList->erase(found);
}

void BoothData::SortFavoriteList()
{
    if (s_FavoriteList)
        std::sort(s_FavoriteList->begin(), s_FavoriteList->end());
}

bool BoothData::SwitchFavorite(uint32_t number)
{
    // The membership test decides the direction, and the save follows the change because it writes
    // the list as it stands.
    if (CheckFavorite(number))
    {
        DeleteFromFavoriteList(number);
        SaveFavoriteListData();
        return false;
    }
    AddToFavoriteList(number);
    SaveFavoriteListData();
    return true;
}

void BoothData::ClearAllFavorites()
{
    // Without a list FormatFavorites gives the empty text, so the file is emptied, not deleted.
    s_FavoriteList.reset();
    SaveFavoriteListData();
}

std::vector<uint32_t> BoothData::ParseFavorites(const std::string& text)
{
    std::vector<uint32_t> numbers;
    size_t start = 0;
    // The test includes the end of the text, so the piece after a trailing comma is visited too;
    // being empty, it is skipped below.
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        // 16 bits set the upper limit: 65535 is kept, while 70000 is reported as out of range and
        // dropped.
        uint16_t value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        const auto [stop, error] = std::from_chars(first, last, value);
        // The whole piece must be digits. from_chars takes no leading blank or plus sign, and "4 "
        // stops before its end, so all of these are skipped.
        if (first != last && error == std::errc() && stop == last)
            numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

std::string BoothData::FormatFavorites()
{
    std::string text;
    // The comma goes before each number but the first, so 3, 17, 98 becomes "3,17,98" with nothing
    // trailing.
    if (s_FavoriteList)
        for (size_t i = 0; i < s_FavoriteList->size(); ++i)
            text += (i == 0 ? "" : ",") + std::to_string((*s_FavoriteList)[i]);
    return text;
}

namespace
{
// A name that stays one folder level below the persistent data path.
bool IsSafeComponent(const std::string& name)
{
    // Each name becomes one folder of the path. A backslash separates folders on Windows, and a
    // NUL would end the path early wherever it is passed on as a C string.
    return Base::PahtUtils::IsPlainComponent(name) && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The folder of the current character's files, or the empty text.
std::string CharacterFolder()
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const std::string passport = Singleton<AppLogic::PassportInfoMgr>::Instance()->GetCurrPassportName();
    const std::string user = std::to_string(Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroUserId());
    if (base.empty() || !IsSafeComponent(account) || !IsSafeComponent(passport) || !IsSafeComponent(user))
    {
        // The names are not logged: the account is the login's phone number.
        LogModule::Info("BoothData: the current character has no folder name; its favourite booths stay in memory");
        return std::string();
    }
    const char* sep = BoothData::kSeparator;
    return base + sep + account + sep + passport + sep + user;
}
} // namespace

std::string BoothData::FavoritesFilePath()
{
    const std::string folder = CharacterFolder();
    return folder.empty() ? folder : folder + kSeparator + kFavoritesFileName;
}

void BoothData::LoadFavoriteListData()
{
    const std::string folder = CharacterFolder();
    if (folder.empty())
        return;
    // Cleared before the file is looked for, so a character without a file starts empty and does
    // not inherit the previous list. The return above comes first, which is what keeps the list in
    // memory when there is no folder.
    if (s_FavoriteList)
        s_FavoriteList->clear();
    // A failure here only warns; whether there is something to read is decided by the file test
    // below.
    if (!Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        LogModule::Warn("BoothData: the folder of the favourite booths cannot be made");
    const std::string path = folder + kSeparator + kFavoritesFileName;
    if (!FileUtils::IsFileExist(path))
        return;
    // A file that is there but cannot be read is renamed aside: the next change of the list
    // would otherwise replace what it held.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        LogModule::Warn("BoothData: the favourite booths cannot be read");
        AppLogic::AccountStoreFile::SetAside(path, "BoothData");
        return;
    }
    std::string text;
    // One byte beyond the limit is asked for, so a longer file gives itself away: 65536 bytes are
    // accepted, 65537 are not.
    text.resize(kMaxFavoritesFileBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail flag, so the count, not the stream
    // state, tells what was read.
    text.resize(static_cast<size_t>(file.gcount()));
    // Closed before SetAside may rename it, since some platforms refuse to rename an open file.
    file.close();
    if (text.size() > kMaxFavoritesFileBytes)
    {
        LogModule::Warn("BoothData: the favourite booths file is over {0} bytes and is not read",
                        kMaxFavoritesFileBytes);
        AppLogic::AccountStoreFile::SetAside(path, "BoothData");
        return;
    }
    for (const uint32_t number : ParseFavorites(text))
    {
        if (!s_FavoriteList)
            s_FavoriteList.emplace();
        s_FavoriteList->push_back(number);
    }
}

void BoothData::SaveFavoriteListData()
{
    const std::string folder = CharacterFolder();
    if (folder.empty())
        return;
    // Unlike loading, saving stops here, as there is nowhere to put the file.
    if (!Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
    {
        LogModule::Warn("BoothData: the folder of the favourite booths cannot be made");
        return;
    }
    // Through a temporary file and a rename: a crash while writing leaves the old list.
    const std::string text = FormatFavorites();
    FileUtils::WriteFileAtomically(folder + kSeparator + kFavoritesFileName, text.data(), text.size());
}

void BoothData::ResetFavoritesForTests()
{
    s_FavoriteList.reset();
}
} // namespace GameLogic::Market
