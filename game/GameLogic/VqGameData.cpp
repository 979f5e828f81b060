/*
 * Answers lookups about items, pets, talents, monsters and booths from tables read out of text and
 * binary assets. A lookup by id first loads its table if that is still empty, so a failed read is
 * tried again at the next call, while an animation file is kept once made, even when nothing was
 * read into it. Picture lookups run in stages: an id becomes a section key, the section gives a
 * frame path, the frame path becomes a sprite path, and a test load decides between it and a
 * fallback. Bytes come through Read and test loads through SpriteLoads, and both prefer a function
 * given at construction over the resource manager. Plain number tables are parsed from the raw
 * bytes, while tables with names in them are decoded first.
 */
#include "game/GameLogic/VqGameData.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Graphics/Sprite.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameLog.h"
#include "game/Global/ResManager.h"
#include "game/Network/StringEncodingConvert.h"
#include "scripting-api/OrvaneString.h"
#include "scripting-api/TextAssetRef.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace GameLogic
{
namespace
{
using OrvaneEngine::OrvaneString;

// Lines of a text as a text reader gives them ("\n", "\r" or "\r\n"); empty lines skipped.
template<class F>
void ForEachLine(std::string_view text, F&& onLine)
{
    size_t pos = 0;
    size_t number = 0;
    while (pos < text.size())
    {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Takes "\r\n" as one line end; otherwise the "\n" would count as an extra empty line and
        // shift the numbers that follow.
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        ++number;
        if (!line.empty())
            onLine(line, number);
    }
}

// Adjacent separators give empty parts, so "a  b" split at a space has three parts and fails a
// check for two. Empty text gives one empty part. The parts are views into the text and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true)
    {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos)
        {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// True only when the whole text is one number that fits T: "12a", "" and an overflowing value
// fail. The text "12a" still leaves 12 in value, so a caller that goes on after a failure must
// reset it.
template<class T>
bool ParseNumber(std::string_view text, T& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars accepts no leading plus sign, so one is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

// Needs a non-empty line, which ForEachLine ensures.
bool IsCommentLine(std::string_view line)
{
    return line[0] == ',' || line.substr(0, 2) == "//";
}

void LogBadNumber(const char* table, size_t line)
{
    GameLog(GameLogLevel::Warning,
            OrvaneString::Format("VqGameData: {0} line {1} holds a number that does not parse; the row is skipped",
                                 table, line));
}

// The view borrows the vector's bytes without decoding them, so the vector has to stay alive while
// lines are read from it.
std::string_view View(const std::vector<uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds the value from the highest byte down, so the asset is little-endian whatever the machine
// is: bytes 01 02 00 00 give 513. Four readable bytes are required; callers check that first. The
// shifts are done unsigned to keep clear of signed overflow.
int32_t ReadInt32(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int32_t>(v);
}

// The position in this array is also the index into kTrumpSections and m_TrumpExp, so the three
// must keep the same order.
constexpr int kTrumpSorts[3] = {16, 17, 18};
} // namespace

// Either function may be empty; Read and SpriteLoads then use the resource manager.
VqGameData::VqGameData(AssetReader reader, SpriteProbe probe) : m_Reader(std::move(reader)), m_Probe(std::move(probe))
{
}

VqGameData::~VqGameData() = default;

// An empty optional means there is nothing to parse; the table loaders then return and leave their
// members as they were.
std::optional<std::vector<uint8_t>> VqGameData::Read(const std::string& name) const
{
    if (m_Reader)
        return m_Reader(name);
    // Before the resource loader is up there are no bundles to read (the table stays empty and
    // is tried again at its next lookup).
    return ResManager::LoadTextAssetBytes(name);
}

Sprite* VqGameData::LoadSprite(const std::string& spritePath)
{
    if (spritePath.empty() || ResManager::InstanceIfExists() == nullptr)
        return nullptr;
    // Sprites have no script class of their own: the bundle hands them out as plain objects.
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAssetInternal(
        ResManager::WrapAbPath(spritePath), typeid(OrvaneEngine::Object), ResManager::AssetLoadType::Multi);
    if (!asset)
        return nullptr;
    return dynamic_object_cast<Sprite>(&OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(asset.GetWrapper()));
}

// Without a probe this really loads the picture, so the Sprite getters below, which ask for a path
// and then load it, request a found picture twice. With a probe the path choice can run without
// any bundles.
bool VqGameData::SpriteLoads(const std::string& spritePath) const
{
    if (m_Probe)
        return m_Probe(spritePath);
    return LoadSprite(spritePath) != nullptr;
}

std::string VqGameData::SpritePathOf(const std::string& framePath)
{
    return OrvaneString::Format(kSpritePathFormat, framePath);
}

// Only the item categories are read up front; the other tables wait for their first lookup.
void VqGameData::Init()
{
    LoadItemCategory();
}

// ---- Item categories ----

void VqGameData::LoadItemCategory()
{
    // The asset is a 4-byte record count followed by records, each a fixed-width name, a 4-byte
    // range count and 8 bytes per range (begin, then end).
    const std::optional<std::vector<uint8_t>> bytes = Read(kItemCategoryAsset);
    if (!bytes)
        return;
    // A malformed table is dropped as a whole. Since that leaves m_Categories empty, each later
    // lookup parses it again, and the flag keeps the error from being logged each time.
    auto refuse = [this](const char* why)
    {
        if (!m_CategoryErrorLogged)
            GameLog(GameLogLevel::Error, std::string("VqGameData: the item category table is refused: ") + why);
        m_CategoryErrorLogged = true;
        m_Categories.clear();
    };
    const uint8_t* p = bytes->data();
    size_t left = bytes->size();
    if (left < 4)
        return refuse("no record count");
    const int32_t count = ReadInt32(p);
    p += 4;
    left -= 4;
    // Each record takes at least its name and range count, so a count that cannot fit is refused
    // before the loop. The product is taken in 64 bits so that a huge count cannot wrap and pass.
    if (count < 0 || static_cast<uint64_t>(count) * (kCategoryNameBytes + 4) > left)
        return refuse("the record count exceeds the bytes");
    // Records are gathered in a local map and moved to the member only at the end, so a refusal
    // halfway leaves no partial table.
    std::map<std::string, std::vector<PAIR>> categories;
    bool repeatLogged = false;
    for (int32_t r = 0; r < count; ++r)
    {
        // The check on the record count allowed for no ranges; the ranges of earlier records may
        // have used up the bytes this one needs.
        if (left < kCategoryNameBytes + 4)
            return refuse("a record is cut short");
        std::string_view name(reinterpret_cast<const char*>(p), kCategoryNameBytes);
        // A name that fills its field has no terminator: find then gives npos and substr keeps the
        // full width.
        name = name.substr(0, name.find(kCategoryTerminator));
        const int32_t ranges = ReadInt32(p + kCategoryNameBytes);
        p += kCategoryNameBytes + 4;
        left -= kCategoryNameBytes + 4;
        // Checked before the vector is sized, so a corrupt count can neither cause a huge
        // allocation nor let the loop read past the end.
        if (ranges < 0 || static_cast<uint64_t>(ranges) * 8 > left)
            return refuse("a range count exceeds the bytes");
        std::vector<PAIR> pairs(static_cast<size_t>(ranges));
        for (PAIR& pair : pairs)
        {
            pair.nBegin = ReadInt32(p);
            pair.nEnd = ReadInt32(p + 4);
            p += 8;
            left -= 8;
        }
        // emplace leaves an existing entry alone, so the first record of a name wins. Only the
        // first repeat in a load is logged.
        if (!categories.emplace(std::string(name), std::move(pairs)).second && !repeatLogged)
        {
            GameLog(GameLogLevel::Warning,
                    "VqGameData: the item category " + std::string(name) + " appears again; the first is kept");
            repeatLogged = true;
        }
    }
    m_Categories = std::move(categories);
}

bool VqGameData::IsItemCategory(const std::string& name, uint32_t typeId)
{
    if (m_Categories.empty())
        LoadItemCategory();
    const auto found = m_Categories.find(name);
    if (found == m_Categories.end())
        return false;
    // Widened to 64 bits so that an id above 2147483647 stays positive in the comparison. Both
    // ends of a range belong to it: 100 to 200 holds 100 and 200.
    const int64_t t = typeId;
    for (const PAIR& pair : found->second)
        if (pair.nBegin <= t && t <= pair.nEnd)
            return true;
    return false;
}

// ---- Animation description files and sprites ----

VqAniFile& VqGameData::GetAni(eAniType type)
{
    std::unique_ptr<VqAniFile>& slot = m_Ani[static_cast<int32_t>(type)];
    if (slot)
        return *slot;
    // The slot is filled before the read, so an asset that cannot be read leaves an empty file in
    // which no key is found, and it is not asked for again.
    slot = std::make_unique<VqAniFile>();
    const int32_t index = static_cast<int32_t>(type);
    const std::string name = std::string(kAniPrefix) + (index >= 0 && index < 4 ? kAniNames[index] : "") + kAniSuffix;
    if (const std::optional<std::vector<uint8_t>> bytes = Read(name))
        slot->LoadIniFile(&*bytes);
    return *slot;
}

// Empty when the key has no section or the section has fewer than two entries. Entries are taken
// by position; their key names are not looked at.
std::string VqGameData::GetFramePath(const std::string& key, eAniType type)
{
    const VqAniFile::Section* section = GetAni(type).Find(key);
    if (section == nullptr || section->size() < 2)
        return std::string();
    // The first entry is the frame count; it is not used, so a value that is no number is
    // ignored rather than failing the lookup.
    const std::string_view path = (*section)[1].strValue;
    // Everything from the first dot on is replaced by kFrameExtension, so "a/b.xyz" becomes "a/b"
    // plus that extension. A path without a dot is returned as it stands, with no extension added.
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(0, dot)) + kFrameExtension;
}

// Only ever clears found, so the callers set it to true beforehand.
std::string VqGameData::LoadedSpriteOr(const std::string& framePath, const std::string& fallback, bool& found) const
{
    std::string path = SpritePathOf(framePath);
    if (SpriteLoads(path))
        return path;
    found = false;
    return fallback;
}

std::string VqGameData::GetItemDefaultPath()
{
    return SpritePathOf(GetFramePath(kDefaultItemKey, ANI_ITEM));
}

// Looks in ANI_ITEM alone, and gives the default picture both when the id has no frame and when
// its picture does not load.
std::string VqGameData::GetItemSpritePath(uint32_t typeId)
{
    const std::string frame = GetFramePath(OrvaneString::Format(kItemKeyFormat, typeId), ANI_ITEM);
    if (!frame.empty() && SpriteLoads(SpritePathOf(frame)))
        return SpritePathOf(frame);
    return GetItemDefaultPath();
}

// Unlike GetItemSpritePath, tries ANI_ITEM2 when ANI_ITEM has no frame. The outputs tell the cases
// apart: an empty framePath with found still true means no file names a picture, while found false
// with a framePath means the named picture did not load and the default was returned.
std::string VqGameData::GetItemSpritePathEx(uint32_t typeId, bool& found, std::string& framePath)
{
    found = true;
    const std::string key = OrvaneString::Format(kItemKeyFormat, typeId);
    framePath = GetFramePath(key, ANI_ITEM);
    if (framePath.empty())
        framePath = GetFramePath(key, ANI_ITEM2);
    if (framePath.empty())
        return GetItemDefaultPath();
    return LoadedSpriteOr(framePath, GetItemDefaultPath(), found);
}

// An empty result means the look has no frame at all; a frame whose picture does not load ends in
// the default pet picture instead.
std::string VqGameData::GetPetSpritePath(uint32_t look)
{
    const std::string frame = GetFramePath(OrvaneString::Format(kPetKeyFormat, look), ANI_PET);
    if (frame.empty())
        return std::string();
    std::string path = SpritePathOf(frame);
    if (SpriteLoads(path))
        return path;
    // A missing variant picture falls back to variant 0 of the same pet.
    const size_t dot = path.find('.');
    // The variant is the one digit before the first dot, so a path ending in "1233.png" is tried
    // again as "1230.png". A digit of 0 is left out because that path has just failed.
    if (dot != std::string::npos && dot > 0 && path[dot - 1] >= '1' && path[dot - 1] <= '9')
    {
        path[dot - 1] = '0';
        if (SpriteLoads(path))
            return path;
    }
    return SpritePathOf(kDefaultPetFrame);
}

// Goes straight to the default picture when the named one does not load, without the variant 0
// step of GetPetSpritePath. With no frame, the path and framePath are empty and found stays true.
std::string VqGameData::GetPetSpritePathEx(uint32_t look, bool& found, std::string& framePath)
{
    found = true;
    framePath = GetFramePath(OrvaneString::Format(kPetKeyFormat, look), ANI_PET);
    if (framePath.empty())
        return std::string();
    return LoadedSpriteOr(framePath, SpritePathOf(kDefaultPetFrame), found);
}

// Reports its cases as GetPetSpritePathEx does, with the talent file and its own default frame.
std::string VqGameData::GetPetTantleIconPath(uint32_t id, bool& found, std::string& framePath)
{
    found = true;
    framePath = GetFramePath(OrvaneString::Format(kTalentKeyFormat, id), ANI_PET_TALENT);
    if (framePath.empty())
        return std::string();
    return LoadedSpriteOr(framePath, SpritePathOf(kDefaultTalentFrame), found);
}

Sprite* VqGameData::GetItemSprite(uint32_t typeId)
{
    return LoadSprite(GetItemSpritePath(typeId));
}

Sprite* VqGameData::GetItemSpriteEx(uint32_t typeId, bool& found, std::string& framePath)
{
    return LoadSprite(GetItemSpritePathEx(typeId, found, framePath));
}

Sprite* VqGameData::GetItemDefault()
{
    return LoadSprite(GetItemDefaultPath());
}

Sprite* VqGameData::GetPetSprite(uint32_t look)
{
    return LoadSprite(GetPetSpritePath(look));
}

Sprite* VqGameData::GetPetSpriteEx(uint32_t look, bool& found, std::string& framePath)
{
    return LoadSprite(GetPetSpritePathEx(look, found, framePath));
}

Sprite* VqGameData::GetPetTantleIcon(uint32_t id, bool& found, std::string& framePath)
{
    return LoadSprite(GetPetTantleIconPath(id, found, framePath));
}

// ---- Pet merge values and use items ----

void VqGameData::CreateMergeInfo()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kMergePetAsset);
    if (!bytes)
        return;
    ForEachLine(View(*bytes),
                [this](std::string_view line, size_t number)
                {
                    if (IsCommentLine(line))
                        return;
                    const std::vector<std::string_view> fields = Split(line, ' ');
                    // A row is exactly two fields with one space between them; other shapes are
                    // passed over without a log, and only a bad number is reported.
                    if (fields.size() != 2)
                        return;
                    MERGE_PET_INFO info;
                    if (!ParseNumber(fields[0], info.uMergeKey) || !ParseNumber(fields[1], info.nMergeValue))
                        return LogBadNumber("the pet merge table", number);
                    m_Merge.push_back(info);
                });
}

int32_t VqGameData::GetMergeInfo(uint32_t typeId)
{
    if (m_Merge.empty())
        CreateMergeInfo();
    // The thousands digit is folded into 0 to 5: 6, 7, 8 and 9 become 2, 3, 4 and 1. The last
    // digit of the id is dropped. For 1076123 the digit 6 becomes 2 and 123 becomes 120, so the
    // key is 1072120.
    uint32_t d = (typeId / 1000u) % 10u;
    if (d > 5)
        d = d == 9 ? 1 : d - 4;
    const uint32_t key = 1070000u + 1000u * d + 10u * ((typeId % 1000u) / 10u);
    for (const MERGE_PET_INFO& info : m_Merge)
        if (info.uMergeKey == key)
            return info.nMergeValue;
    // The value for a key without a row, and for a table that could not be read.
    return 1500;
}

void VqGameData::LoadUseItemCategory()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kUseItemAsset);
    if (!bytes)
        return;
    ForEachLine(View(*bytes),
                [this](std::string_view line, size_t number)
                {
                    if (IsCommentLine(line))
                        return;
                    uint32_t type = 0;
                    // The line is trimmed first, so spaces around the id do no harm; a line of
                    // blanks alone is not empty to ForEachLine and is logged here.
                    if (!ParseNumber(Trim(line), type))
                    {
                        GameLog(GameLogLevel::Warning,
                                OrvaneString::Format("VqGameData: use item line {0} is no type id: {1}", number,
                                                     std::string(line)));
                        return;
                    }
                    // A zero id parses but is not kept, so IsUseItem(0) is false.
                    if (type > 0)
                        m_UseItems.push_back(type);
                });
}

bool VqGameData::IsUseItem(uint32_t typeId)
{
    if (m_UseItems.empty())
        LoadUseItemCategory();
    for (uint32_t type : m_UseItems)
        if (type == typeId)
            return true;
    return false;
}

// ---- Additions ----

uint64_t VqGameData::AdditionKey(uint32_t base, uint32_t kind, int32_t level)
{
    const int32_t kindPart = static_cast<int32_t>(kind << 16);
    return (static_cast<uint64_t>(base) << 32) + static_cast<uint64_t>(static_cast<int64_t>(kindPart)) +
           static_cast<uint64_t>(static_cast<int64_t>(level));
}

void VqGameData::CreateAdditionalInfo()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kItemAdditionAsset);
    if (!bytes)
        return;
    bool repeatLogged = false;
    ForEachLine(View(*bytes),
                [&](std::string_view line, size_t number)
                {
                    if (line[0] == ';')
                        return;
                    const std::vector<std::string_view> fields = Split(line, ' ');
                    // Three key fields (base, kind, level) and ten values, with single spaces
                    // between them. A doubled or trailing space makes a fourteenth field and the
                    // row is passed over.
                    if (fields.size() != 13)
                        return;
                    uint32_t base = 0, kind = 0;
                    int32_t level = 0;
                    ItemAdditionInfo info;
                    bool ok =
                        ParseNumber(fields[0], base) && ParseNumber(fields[1], kind) && ParseNumber(fields[2], level);
                    // Stops at the first field that fails, and the row is then dropped whole, so
                    // no half-filled info is stored.
                    for (int i = 0; ok && i < 10; ++i)
                        ok = ParseNumber(fields[3 + i], info.values[i]);
                    if (!ok)
                        return LogBadNumber("the item addition table", number);
                    if (!m_Additions.emplace(AdditionKey(base, kind, level), info).second && !repeatLogged)
                    {
                        GameLog(GameLogLevel::Warning,
                                OrvaneString::Format("VqGameData: item addition line {0} repeats a key; the first "
                                                     "row is kept",
                                                     number));
                        repeatLogged = true;
                    }
                });
}

// False when the first row looked up is missing, with info reset so that nothing from an earlier
// call remains. With godLevel above 0 that is the kind 1 row, and its absence gives false even if
// a kind 0 row exists.
bool VqGameData::GetItemAdditionInfo(uint32_t typeId, int32_t godLevel, int32_t level, ItemAdditionInfo& info)
{
    if (m_Additions.empty())
        CreateAdditionalInfo();
    info = ItemAdditionInfo();
    // Rows are stored per id with its last digit zeroed: 410039 looks up 410030.
    const uint32_t base = (typeId / 10u) * 10u;
    const uint64_t first = godLevel > 0 ? AdditionKey(base, 1, godLevel) : AdditionKey(base, 0, level);
    const auto found = m_Additions.find(first);
    if (found == m_Additions.end())
        return false;
    info = found->second;
    if (godLevel > 0)
    {
        // The kind 0 row for level is added onto the kind 1 row when there is one. The sum covers
        // the first nine values; the tenth stays that of the kind 1 row. Adding as unsigned makes
        // an overflow wrap instead of being undefined.
        const auto plain = m_Additions.find(AdditionKey(base, 0, level));
        if (plain != m_Additions.end())
            for (int i = 0; i < 9; ++i)
                info.values[i] = static_cast<int32_t>(static_cast<uint32_t>(info.values[i]) +
                                                      static_cast<uint32_t>(plain->second.values[i]));
    }
    return true;
}

// ---- Names and progress ----

std::string VqGameData::GetProfessionalName(uint32_t profession)
{
    int id = 0;
    switch (profession)
    {
    case 10:
        id = 30214;
        break;
    case 20:
        id = 30215;
        break;
    case 30:
        id = 30216;
        break;
    case 50:
        id = 30217;
        break;
    case 60:
        id = 30218;
        break;
    case 70:
        id = 30219;
        break;
    default:
        // Other professions have their text at 1000000 plus their number, so 40 reads string
        // 1000040.
        id = static_cast<int>(1000000u + profession);
        break;
    }
    return GameContent::Config::StrDefConfig::GetStrById(id);
}

void VqGameData::CreateGodMaxProgressInfo()
{
    // The same limit for levels 0 to 11; no asset is read for it.
    m_GodMaxProgress.assign(12, 10000);
}

uint32_t VqGameData::GetGodAdditionMaxProgress(int32_t level)
{
    if (m_GodMaxProgress.empty())
        CreateGodMaxProgressInfo();
    // The level is checked for being negative before it is cast, since a negative value would turn
    // into a huge index.
    if (level < 0 || level >= static_cast<int32_t>(m_GodMaxProgress.size()))
        return 0;
    return m_GodMaxProgress[static_cast<size_t>(level)];
}

void VqGameData::CreateTrumpAdditionExp()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kTrumpExpAsset);
    if (!bytes)
        return;
    VqAniFile file;
    // The result is not checked: when a header line is broken, LoadIniFile keeps the sections
    // before it, and those are still used.
    file.LoadIniFile(&*bytes);
    for (int s = 0; s < 3; ++s)
    {
        const VqAniFile::Section* section = file.Find(kTrumpSections[s]);
        if (section == nullptr)
            continue;
        // An entry's position in the section is its level, whatever its key says. Levels without
        // an entry stay 0 and entries past the twelfth are ignored.
        std::vector<uint32_t> levels(12, 0);
        for (size_t i = 0; i < section->size() && i < 12; ++i)
        {
            if (!ParseNumber((*section)[i].strValue, levels[i]))
            {
                // The number logged here is the entry's place in its section, counted from 1, not
                // a line of the file.
                LogBadNumber("the trump experience table", i + 1);
                // Needed because a value such as "12a" has already stored 12 before ParseNumber
                // reports failure.
                levels[i] = 0;
            }
        }
        m_TrumpExp[s] = std::move(levels);
    }
}

uint32_t VqGameData::GetTrumpLevExp(int32_t sort, int32_t level)
{
    // One missing section is enough to read the asset again, and that refills the others too.
    if (m_TrumpExp[0].empty() || m_TrumpExp[1].empty() || m_TrumpExp[2].empty())
        CreateTrumpAdditionExp();
    if (level < 0 || level > 11)
        return 0;
    for (int s = 0; s < 3; ++s)
        if (sort == kTrumpSorts[s])
            return m_TrumpExp[s].empty() ? 0 : m_TrumpExp[s][static_cast<size_t>(level)];
    return 0;
}

void VqGameData::CreateMonsterQuality()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kMonsterQualityAsset);
    if (!bytes)
        return;
    // The names are in the game's code page, so the text is decoded before it is split. The
    // decoded string is local, and the name is therefore copied out of its view below.
    const std::string text = Network::StringEncodingConvert::GetUniStr(bytes->data(), bytes->size());
    ForEachLine(text,
                [this](std::string_view line, size_t number)
                {
                    if (IsCommentLine(line))
                        return;
                    // A row reads name=min,max, and spaces around the three parts are trimmed
                    // away.
                    const std::vector<std::string_view> parts = Split(line, '=');
                    if (parts.size() != 2)
                        return;
                    const std::vector<std::string_view> range = Split(parts[1], ',');
                    if (range.size() != 2)
                        return;
                    MonsterQuality quality;
                    quality.strName = std::string(Trim(parts[0]));
                    if (!ParseNumber(Trim(range[0]), quality.nMin) || !ParseNumber(Trim(range[1]), quality.nMax))
                        return LogBadNumber("the monster quality table", number);
                    m_MonsterQuality.push_back(std::move(quality));
                });
}

std::string VqGameData::GetMonsterQuality(int32_t value)
{
    if (m_MonsterQuality.empty())
        CreateMonsterQuality();
    // The lower bound belongs to the range and the upper does not, so with rows 0,100 and 100,200
    // the value 100 falls in the second. Where ranges overlap, the earlier row wins.
    for (const MonsterQuality& q : m_MonsterQuality)
        if (q.nMin <= value && value < q.nMax)
            return q.strName;
    return std::string();
}

void VqGameData::CreateChawDetailInfo()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kChawAsset);
    if (!bytes)
        return;
    const std::string text = Network::StringEncodingConvert::GetUniStr(bytes->data(), bytes->size());
    ForEachLine(text,
                [this](std::string_view line, size_t number)
                {
                    if (line[0] == ';' || line.substr(0, 2) == "//")
                        return;
                    // Trimmed before the split so that blanks at the ends do not change the field
                    // count. Of the eleven fields only the id and the name are kept.
                    const std::vector<std::string_view> fields = Split(Trim(line), ' ');
                    if (fields.size() != 11)
                        return;
                    CHAW_DETAIL_INFO info;
                    if (!ParseNumber(fields[0], info.nChawId))
                        return LogBadNumber("the chaw table", number);
                    info.strName = std::string(fields[1]);
                    m_Chaw.push_back(std::move(info));
                });
}

std::string VqGameData::GetChawName(uint32_t id)
{
    // Id 0 means no name and is answered without reading the table.
    if (id == 0)
        return std::string();
    if (m_Chaw.empty())
        CreateChawDetailInfo();
    for (const CHAW_DETAIL_INFO& info : m_Chaw)
        if (static_cast<uint32_t>(info.nChawId) == id)
            return info.strName;
    return std::string();
}

// ---- Booth navigation ----

void VqGameData::CreateBoothNavigate()
{
    const std::optional<std::vector<uint8_t>> bytes = Read(kBoothAsset);
    if (!bytes)
        return;
    VqAniFile file;
    file.LoadIniFile(&*bytes);
    for (const std::string& name : file.SectionNames())
    {
        // The dereference holds because each name in SectionNames has its section in the table. A
        // section is index, booth id and "x,y", taken by position. LoadIniFile joins the entries
        // of a repeated header, so a booth written twice has six entries and is skipped.
        const VqAniFile::Section& entries = *file.Find(name);
        if (entries.size() != 3)
            continue;
        const std::vector<std::string_view> position = Split(entries[2].strValue, ',');
        if (position.size() != 2)
            continue;
        BoothNavigateInfo info;
        info.strName = name;
        if (!ParseNumber(Trim(entries[0].strValue), info.nIndex) ||
            !ParseNumber(Trim(entries[1].strValue), info.nBoothId) || !ParseNumber(Trim(position[0]), info.nPosX) ||
            !ParseNumber(Trim(position[1]), info.nPosY))
        {
            GameLog(GameLogLevel::Warning,
                    "VqGameData: booth section [" + name + "] holds a number that does not parse");
            continue;
        }
        // Assignment lets a later section with the same booth id replace the earlier one, unlike
        // the item categories and additions, where the first is kept.
        m_Booths[info.nBoothId] = info;
    }
}

// The pointer leads into m_Booths, so the caller must not free it or keep it past this object's
// life.
const BoothNavigateInfo* VqGameData::GetBoothNavigateInfo(int32_t boothId)
{
    if (m_Booths.empty())
        CreateBoothNavigate();
    const auto found = m_Booths.find(boothId);
    return found == m_Booths.end() ? nullptr : &found->second;
}

const BoothNavigateInfo* VqGameData::GetBoothNavigateInfoByIndex(int32_t index)
{
    if (m_Booths.empty())
        CreateBoothNavigate();
    // The table is keyed by booth id, so a search by index walks through it.
    for (const auto& [id, info] : m_Booths)
        if (info.nIndex == index)
            return &info;
    return nullptr;
}
} // namespace GameLogic
