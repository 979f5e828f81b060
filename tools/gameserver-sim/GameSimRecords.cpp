/*
 * Turns the words of script lines into byte records that a simulated game server pushes to a
 * client, and builds the replies to some of that client's requests. GameSimSettings is the shared
 * state. ReadRecordLine either encodes a line at once and queues it in afterLogin, so queue order
 * is script order, or stores plain values that SimHeroRecord, SimLegionPage and the pet moves read
 * later. Because items, pets and eggs are encoded while the script is read, they carry the user id
 * that settings holds at that moment. SimTicker stands apart: it reads no clock and works from the
 * times its caller passes in.
 */
#include "tools/gameserver-sim/GameSimRecords.h"

#include "tools/appserver-sim/SimScript.h"
#include "tools/gameserver-sim/GameServerSim.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace GameServerSim
{

namespace
{
// The kRecord values are frame ids. The kOffset values count bytes from the start of the payload,
// and the kSize values are the full length of a fixed payload, whose unwritten bytes stay zero.
constexpr uint16_t kRecordItemInfo = 1008;
constexpr uint16_t kRecordFriend = 1019;
constexpr uint16_t kRecordLegionAttributes = 1106;
constexpr size_t kLegionAttributesSize = 104;
// The leader field runs from byte 62 to byte 79, which leaves room for 17 bytes of name and a NUL.
constexpr size_t kLegionPopulationOffset = 24, kLegionRankOffset = 36, kLegionTitleOffset = 38,
                 kLegionLeaderOffset = 62, kLegionLeaderRoom = 18;
constexpr uint16_t kRecordName = 1015;
constexpr uint16_t kRecordTalk = 1004;
constexpr uint16_t kRecordCreatureValues = 2037;
constexpr uint16_t kRecordItemAction = 1009;
constexpr size_t kItemActionSize = 24;
constexpr uint16_t kItemActionGone = 3;
constexpr size_t kItemInfoSize = 76;
constexpr size_t kFriendSize = 52;
constexpr size_t kTalkHead = 20;
// The six bytes before the list of a 1015 record end with its two-byte type at offset 4, for
// requests and answers alike.
constexpr size_t kNameHead = 6;
constexpr uint16_t kLegionPageType = 11;
constexpr uint16_t kPigeonType = 28;
constexpr uint16_t kRecordAction2 = 1032;
constexpr size_t kAction2Size = 28;
constexpr uint32_t kPigeonTokenAction = 198;
constexpr uint32_t kPigeonTokenAllowance = 5;
constexpr uint8_t kItemAdd = 1;
constexpr uint8_t kFriendAdd = 15;
// The containers an item record names, and the creature values a 2037 record sets.
constexpr uint32_t kPackagePosition = 50;
constexpr uint32_t kEggPosition = 52;
constexpr uint32_t kPetPosition = 53;
// The head ends with the number of values at offset 24. Each value then takes eight bytes, kind
// before amount.
constexpr size_t kCreatureValuesHead = 28;
constexpr uint32_t kValueLife = 6, kValueMaxLife = 7, kValueLevel = 10;
// The user information's VIP level and open brood places.
constexpr size_t kUserVipOffset = 156, kUserBroodOffset = 88, kUserEmoneyOffset = 16;
constexpr size_t kUserProfessionOffset = 71;
// Room the client gives a record's string list (1004 and 1015).
constexpr size_t kTalkRoom = 1001;
constexpr size_t kNameRoom = 1017;

// Writes the low byte first and silently drops whatever does not fit the width: 1008 in two bytes
// becomes F0 03. The width must not exceed 4, since a 32-bit value cannot be shifted by 32 or
// more.
void Put(std::string& bytes, size_t offset, unsigned width, uint32_t value)
{
    // Growing the record here is what lets CreatureValuesRecord append by writing at the current
    // end.
    if (bytes.size() < offset + width)
        bytes.resize(offset + width, '\0');
    for (unsigned i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The reverse of Put. Bytes past the end count as zero, so a short request can be read without a
// length check, but a cut field may still give a plausible number.
uint32_t Get(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t value = 0;
    // Each byte passes through uint8_t because char may be signed; a byte such as 0x90 would
    // otherwise set all the higher bits of the result.
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

// A fixed text field: at most width - 1 bytes and a NUL.
void PutText(std::string& bytes, size_t offset, size_t width, const std::string& text)
{
    // Only the text itself is copied, so the NUL comes from zero bytes already in the field. The
    // width must be at least 1, or width - 1 wraps to a huge number.
    const size_t n = std::min(text.size(), width - 1);
    if (bytes.size() < offset + width)
        bytes.resize(offset + width, '\0');
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A counted list: the count, then each text as its length byte and bytes; texts over 255
// bytes are cut, and texts that do not fit the room are left out.
std::string StringList(const std::vector<std::string>& texts, size_t room)
{
    // Byte 0 is the running count, so an empty list is still one zero byte.
    std::string list(1, '\0');
    for (const std::string& text : texts)
    {
        const std::string piece = text.substr(0, 255);
        // The room covers the count and length bytes too. With a room of 1001, three texts of 255
        // bytes bring the list to 769, and a fourth would make 1025 and is left out. The first
        // text that fails ends the list even if a later one would fit, so the texts kept hold
        // their positions.
        if (list.size() + 1 + piece.size() > room || static_cast<uint8_t>(list[0]) == 255)
            break;
        list += static_cast<char>(piece.size());
        list += piece;
        list[0] = static_cast<char>(static_cast<uint8_t>(list[0]) + 1);
    }
    return list;
}

// The texts of a counted list at offset; stops at the first that runs past the end.
std::vector<std::string> ReadStringList(const std::string& bytes, size_t offset)
{
    std::vector<std::string> texts;
    if (offset >= bytes.size())
        return texts;
    // The count comes from the sender, so the loop is bounded by the real bytes as well. The list
    // 02 01 41 05 42 claims two texts but yields only "A", because the second claims five bytes
    // and has one.
    const unsigned count = static_cast<uint8_t>(bytes[offset]);
    size_t pos = offset + 1;
    for (unsigned i = 0; i < count && pos < bytes.size(); ++i)
    {
        const size_t n = static_cast<uint8_t>(bytes[pos]);
        if (pos + 1 + n > bytes.size())
            break;
        texts.push_back(bytes.substr(pos + 1, n));
        pos += 1 + n;
    }
    return texts;
}

// A lone "-" is how a script writes an empty text; in any other word each "_" becomes a space.
std::string Text(const std::string& word)
{
    if (word == "-")
        return std::string();
    std::string text = word;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Parsing in 64 bits first makes 4294967296 a refusal instead of a wrap to 0. On failure the value
// keeps what it held, so defaults survive.
bool U32(const std::string& word, uint32_t& value)
{
    uint64_t wide = 0;
    if (!AppServerSim::ParseScriptU64(word, wide) || wide > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

// Accepts 0 to high, both included. Callers choose high by the width of the record field, 255 for
// one byte and 65535 for two, so that Put has nothing to cut off.
bool Small(const std::string& word, long long high, uint32_t& value)
{
    long long number = 0;
    if (!AppServerSim::ParseScriptNumber(word, 0, high, number))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// Takes whole seconds up to one day and hands them over as the double that SimTicker adds to its
// times.
bool Seconds(const std::string& word, double& value)
{
    long long number = 0;
    if (!AppServerSim::ParseScriptNumber(word, 0, 86400, number))
        return false;
    value = static_cast<double>(number);
    return true;
}

// The position is a single byte at 18, and byte 17 before it stays zero. Callers must keep amount
// and limit within 65535, as each has two bytes.
std::string ItemRecord(uint32_t owner, uint32_t id, uint32_t type, uint32_t position, uint32_t amount, uint32_t limit)
{
    std::string record(kItemInfoSize, '\0');
    Put(record, 0, 4, owner);
    Put(record, 4, 4, id);
    Put(record, 8, 4, type);
    Put(record, 12, 2, amount);
    Put(record, 14, 2, limit);
    Put(record, 16, 1, kItemAdd);
    Put(record, 18, 1, position);
    return record;
}

// The level and life of a carried creature, as the server tells them after its item record
// (the record's user field 1 marks the hero's own creature).
std::string CreatureValuesRecord(const SimCreature& creature)
{
    // The maximum is never below 1: a creature with life 50 is sent as 50 of 50, a dead one as 0
    // of 1.
    const std::pair<uint32_t, uint32_t> values[] = {
        {kValueLevel, creature.level}, {kValueLife, creature.life}, {kValueMaxLife, std::max(creature.life, 1u)}};
    std::string record(kCreatureValuesHead, '\0');
    Put(record, 0, 4, 1);
    Put(record, 4, 4, creature.id);
    Put(record, 24, 4, static_cast<uint32_t>(std::size(values)));
    for (const auto& [kind, value] : values)
    {
        // Both writes go past the current end, so each pass adds eight bytes and three values take
        // the record from 28 to 52.
        const size_t at = record.size();
        Put(record, at, 4, kind);
        Put(record, at + 4, 4, value);
    }
    return record;
}

std::string FriendRecord(uint32_t id, const std::string& name, uint32_t online, uint32_t level, uint32_t look)
{
    std::string record(kFriendSize, '\0');
    Put(record, 0, 4, id);
    Put(record, 4, 4, look);
    Put(record, 8, 1, kFriendAdd);
    Put(record, 9, 1, online);
    Put(record, 10, 1, level);
    // The name field holds at most 15 bytes and a NUL.
    PutText(record, 16, 16, name);
    return record;
}

std::string LegionAttributesRecord(uint32_t id, uint32_t rank, const std::string& leader, uint32_t title,
                                   uint32_t population)
{
    std::string record(kLegionAttributesSize, '\0');
    Put(record, 0, 4, id);
    Put(record, kLegionPopulationOffset, 4, population);
    Put(record, kLegionRankOffset, 1, rank);
    Put(record, kLegionTitleOffset, 1, title);
    PutText(record, kLegionLeaderOffset, kLegionLeaderRoom, leader);
    return record;
}
} // namespace

bool IsRecordLine(const std::string& word)
{
    // Each word here has its branch in ReadRecordLine; a new kind of line needs an entry in both
    // places.
    static const char* const kWords[] = {"hero",        "item",     "friend",    "legionmember", "talk",
                                         "worldpost",   "talkecho", "tickevery", "tickpause",    "vip",
                                         "broodsize",   "pet",      "egg",       "brood",        "pigeonecho",
                                         "pigeontoken", "emoney",   "legion",    "profession"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool ReadRecordLine(const std::vector<std::string>& words, GameSimSettings& settings)
{
    // The caller must pass at least one word. A known name with the wrong number of words matches
    // no branch and reaches the final false. After a false the settings may be partly changed,
    // since a hero line stores its names before its numbers are checked.
    const std::string& name = words[0];
    const size_t n = words.size();
    SimHero& hero = settings.hero;
    if (name == "hero" && (n == 4 || n == 5))
    {
        hero.set = true;
        hero.name = Text(words[1]);
        // A missing mate clears the field, so a second hero line fully replaces the first, while
        // lines that queue records add up.
        hero.mate = n == 5 ? Text(words[4]) : std::string();
        return Small(words[2], 255, hero.level) && U32(words[3], hero.look);
    }
    if (name == "vip" && n == 2)
        return Small(words[1], 255, hero.vip);
    if (name == "profession" && n == 2)
        return Small(words[1], 255, hero.profession);
    if (name == "broodsize" && n == 2)
        return Small(words[1], 255, hero.broodPlaces);
    if (name == "emoney" && n == 2)
        return U32(words[1], hero.emoney);
    if (name == "item" && n >= 4 && n <= 6)
    {
        uint32_t id = 0, type = 0, position = 0, amount = 1;
        if (!U32(words[1], id) || !U32(words[2], type) || !Small(words[3], 255, position) ||
            (n >= 5 && !Small(words[4], 65535, amount)))
            return false;
        // Without a limit the stack counts as full: "item 7 100 50 3" gives 3 of 3. A limit below
        // the amount is refused.
        uint32_t limit = amount;
        if (n == 6 && (!Small(words[5], 65535, limit) || limit < amount))
            return false;
        settings.afterLogin.emplace_back(kRecordItemInfo,
                                         ItemRecord(settings.userId, id, type, position, amount, limit));
        // Items at other positions are pushed to the client but not remembered for the moves.
        if (position == kPackagePosition)
            settings.pets.backpack.push_back({id, type, amount, limit});
        return true;
    }
    if (name == "pet" && (n == 5 || n == 6))
    {
        SimCreature pet;
        if (!U32(words[1], pet.id) || !U32(words[2], pet.type) || !Small(words[3], 255, pet.level) ||
            !U32(words[4], pet.life))
            return false;
        pet.name = n == 6 ? Text(words[5]) : std::string();
        // The frames keep their order, so the creature's item record is queued before the values
        // that refer to its id.
        for (GameFrame& frame : SimPetFrames(settings.userId, pet))
            settings.afterLogin.emplace_back(frame.id, std::move(frame.payload));
        settings.pets.carried.push_back(pet);
        return true;
    }
    // An egg line may omit the hatch time, which then stays 0; a brood line must give it. The
    // upper bound is 30 days, or 2592000 seconds.
    if ((name == "egg" && (n == 3 || n == 4)) || (name == "brood" && n == 4))
    {
        SimCreature egg;
        if (!U32(words[1], egg.id) || !U32(words[2], egg.type) ||
            (n == 4 && !Small(words[3], 86400 * 30, egg.hatchSeconds)))
            return false;
        // A brood egg is only stored: no record is queued for it at login.
        if (name == "brood")
        {
            settings.pets.brood.push_back(egg);
            return true;
        }
        GameFrame frame = SimEggFrame(settings.userId, egg);
        settings.afterLogin.emplace_back(frame.id, std::move(frame.payload));
        settings.pets.eggs.push_back(egg);
        return true;
    }
    if (name == "friend" && n >= 4 && n <= 6)
    {
        uint32_t id = 0, online = 0, level = 1, look = 0;
        if (!U32(words[1], id) || !Small(words[3], 1, online) || (n >= 5 && !Small(words[4], 255, level)) ||
            (n == 6 && !U32(words[5], look)))
            return false;
        settings.afterLogin.emplace_back(kRecordFriend, FriendRecord(id, Text(words[2]), online, level, look));
        return true;
    }
    if (name == "legion" && (n >= 4 && n <= 6))
    {
        uint32_t id = 0, rank = 0, title = 0, population = 0;
        if (!U32(words[1], id) || id == 0 || !Small(words[2], 255, rank) || (n >= 5 && !Small(words[4], 255, title)) ||
            (n == 6 && !U32(words[5], population)))
            return false;
        settings.afterLogin.emplace_back(kRecordLegionAttributes,
                                         LegionAttributesRecord(id, rank, Text(words[3]), title, population));
        return true;
    }
    if (name == "legionmember" && (n == 4 || n == 5))
    {
        SimLegionMember member;
        // Text turns "_" into a space and "-" into nothing, so the names "a_b" and "-" are both
        // refused by the check further down.
        member.name = Text(words[1]);
        // Ranks may be negative, which Small does not allow, so this one is parsed directly.
        long long rank = 0;
        if (!Small(words[2], 1, member.online) || !AppServerSim::ParseScriptNumber(words[3], -1000000, 1000000, rank) ||
            (n == 5 && !Small(words[4], 255, member.level)))
            return false;
        // A space would split the member's text on the client.
        if (member.name.empty() || member.name.find(' ') != std::string::npos)
            return false;
        member.rank = static_cast<int32_t>(rank);
        // The order of these lines fixes each member's index, and with it the page: the fifth line
        // is the first member of page 1.
        settings.legion.push_back(member);
        return true;
    }
    if (name == "talk" && n == 5)
    {
        uint32_t channel = 0;
        if (!Small(words[1], 65535, channel))
            return false;
        settings.afterLogin.emplace_back(
            kRecordTalk, SimTalkRecord(static_cast<uint16_t>(channel), Text(words[2]), Text(words[3]), Text(words[4])));
        return true;
    }
    if (name == "worldpost" && (n == 3 || n == 4))
    {
        // The client reads a world post as "<#sender id#>body".
        uint32_t senderId = 0;
        if (n == 4 && !U32(words[3], senderId))
            return false;
        settings.afterLogin.emplace_back(kRecordTalk,
                                         SimTalkRecord(kSimWorldPostChannel, Text(words[1]), "ALL",
                                                       "<#" + std::to_string(senderId) + "#>" + Text(words[2])));
        return true;
    }
    if (name == "talkecho" && n == 2 && (words[1] == "on" || words[1] == "off"))
    {
        settings.talkEcho = words[1] == "on";
        return true;
    }
    if (name == "pigeonecho" && n == 2 && (words[1] == "on" || words[1] == "off"))
    {
        settings.pigeonEcho = words[1] == "on";
        return true;
    }
    if (name == "pigeontoken" && n == 2)
    {
        uint32_t times = 0;
        // Bounding the count by the allowance keeps the unsigned subtraction below from wrapping.
        // With 2 left, the record carries 3.
        if (!Small(words[1], kPigeonTokenAllowance, times))
            return false;
        std::string record(kAction2Size, '\0');
        Put(record, 18, 2, kPigeonTokenAction);
        Put(record, 20, 4, kPigeonTokenAllowance - times);
        settings.afterLogin.emplace_back(kRecordAction2, record);
        return true;
    }
    if (name == "tickevery" && n == 2)
        return Seconds(words[1], settings.ticks.every);
    if (name == "tickpause" && n == 3)
    {
        uint32_t after = 0;
        if (!Small(words[1], 1000000, after))
            return false;
        // Zero is accepted and means no pause, because Due tests for a count above 0.
        settings.ticks.pauseAfter = static_cast<int>(after);
        return Seconds(words[2], settings.ticks.pauseSeconds);
    }
    return false;
}

GameFrame SimStackFrame(uint32_t owner, const SimStack& stack)
{
    return {kRecordItemInfo, ItemRecord(owner, stack.id, stack.type, kPackagePosition, stack.amount, stack.limit)};
}

GameFrame SimEggFrame(uint32_t owner, const SimCreature& egg)
{
    return {kRecordItemInfo, ItemRecord(owner, egg.id, egg.type, kEggPosition, 1, 1)};
}

std::vector<GameFrame> SimPetFrames(uint32_t owner, const SimCreature& pet)
{
    // Only the pet's item record has a list after its 76 fixed bytes. A nameless pet still gets a
    // list of one empty text, two bytes long, so the list is never missing.
    std::string item = ItemRecord(owner, pet.id, pet.type, kPetPosition, 1, 1);
    item += StringList({pet.name}, kTalkRoom);
    return {{kRecordItemInfo, item}, {kRecordCreatureValues, CreatureValuesRecord(pet)}};
}

GameFrame SimItemGoneFrame(uint32_t id)
{
    std::string record(kItemActionSize, '\0');
    Put(record, 0, 4, id);
    // The item is named by its id alone; owner and position are not part of this record.
    Put(record, 8, 2, kItemActionGone);
    return {kRecordItemAction, record};
}

std::string SimHeroRecord(const GameSimSettings& settings)
{
    std::string record = SimUserInfoRecord(settings.userId);
    const SimHero& hero = settings.hero;
    // These four are written even when no hero line was read, so a script can use a vip or emoney
    // line alone. Where such a line is absent, its 0 default overwrites the base record's value.
    Put(record, kUserVipOffset, 4, hero.vip);
    Put(record, kUserBroodOffset, 1, hero.broodPlaces);
    Put(record, kUserEmoneyOffset, 4, hero.emoney);
    Put(record, kUserProfessionOffset, 1, hero.profession);
    if (!hero.set)
        return record;
    Put(record, 4, 4, hero.look);
    // The width of one byte matters: the profession sits right behind at 71 and has already been
    // written.
    Put(record, 70, 1, hero.level);
    PutText(record, 252, 16, hero.name);
    PutText(record, 268, 16, hero.mate);
    return record;
}

std::string SimTalkRecord(uint16_t channel, const std::string& sender, const std::string& receiver,
                          const std::string& text)
{
    std::string record(kTalkHead, '\0');
    Put(record, 0, 4, 0xFFFFFFu);
    Put(record, 4, 2, channel);
    // The empty third text holds a place, so the line is always the fourth text of the list. An
    // empty sender or receiver likewise keeps its length byte.
    return record + StringList({sender, receiver, std::string(), text}, kTalkRoom);
}

std::optional<std::string> SimPigeonText(const std::string& request)
{
    if (request.size() < kNameHead || Get(request, 4, 2) != kPigeonType)
        return std::nullopt;
    const std::vector<std::string> texts = ReadStringList(request, kNameHead);
    // An empty list is no pigeon, but a first text of length zero is one, returned as a present
    // empty string.
    if (texts.empty())
        return std::nullopt;
    return texts[0];
}

std::string SimGbToUtf8(const std::string& bytes)
{
    std::string out;
    iconv_t convert = iconv_open("UTF-8", "CP936");
    // When the system offers no such conversion, the bytes are returned as they came.
    if (convert == reinterpret_cast<iconv_t>(-1))
        return bytes;
    // iconv takes a pointer to non-const bytes and moves it forward, so it works on a copy.
    std::string in = bytes;
    char* from = in.data();
    size_t left = in.size();
    while (left > 0)
    {
        char buffer[256];
        char* to = buffer;
        size_t room = sizeof(buffer);
        const size_t done = iconv(convert, &from, &left, &to, &room);
        // A full buffer (E2BIG) is not an error: iconv has already moved from and left past what
        // it converted, so the piece is kept and the next pass goes on from there.
        out.append(buffer, static_cast<size_t>(to - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG)
        {
            // A byte that starts no character of the code page: shown, then skipped.
            char escaped[8];
            // The cast keeps a negative char from printing as eight hex digits. A lone 0x81 at the
            // end of the text comes out as "\x81". Dropping one byte per failure also guarantees
            // that the loop ends.
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned char>(*from));
            out += escaped;
            ++from;
            --left;
        }
    }
    iconv_close(convert);
    return out;
}

std::vector<GameFrame> SimLegionPage(const GameSimSettings& settings, const std::string& request)
{
    std::vector<GameFrame> frames;
    // A request cut inside its type field could still match here, but it has no list and is turned
    // away by the next check.
    if (Get(request, 4, 2) != kLegionPageType)
        return frames;
    const std::vector<std::string> texts = ReadStringList(request, kNameHead);
    if (texts.empty())
        return frames;
    long long page = 0;
    // The page is the first text up to its first space. Without a space, find returns npos and
    // substr takes the whole text.
    const std::string pageWord = texts[0].substr(0, texts[0].find(' '));
    if (!AppServerSim::ParseScriptNumber(pageWord, 0, 1000000, page))
        return frames;
    std::vector<std::string> members;
    // Page 2 starts at member 8 and ends at 11. A page past the last member is still answered,
    // with a list of zero texts, whereas a malformed request gets no frame.
    const size_t first = static_cast<size_t>(page) * kSimLegionPageSize;
    for (size_t i = first; i < settings.legion.size() && i < first + kSimLegionPageSize; ++i)
    {
        // The index counts through the whole legion, and the id is made up from it. A first member
        // Ann, online, with rank 100 and level 70, becomes "0 Ann 100000 1 0 100 70 0 0".
        const SimLegionMember& m = settings.legion[i];
        // index name id online, a part the client skips, rank, then the record's three values:
        // the level the member row shows, the further value it shows, one more
        members.push_back(std::to_string(i) + " " + m.name + " " + std::to_string(100000 + i) + " " +
                          std::to_string(m.online) + " 0 " + std::to_string(m.rank) + " " + std::to_string(m.level) +
                          " 0 0");
    }
    std::string record(kNameHead, '\0');
    Put(record, 0, 4, static_cast<uint32_t>(page));
    Put(record, 4, 2, kLegionPageType);
    frames.push_back({kRecordName, record + StringList(members, kNameRoom)});
    return frames;
}

// Call this at each login, with a time from the same clock as Due. The first tick comes one full
// period later, not at once, and the pause becomes available again.
void SimTicker::Restart(double now)
{
    m_Next = now + m_Plan.every;
    m_Sent = 0;
    m_Paused = false;
}

bool SimTicker::Due(double now)
{
    if (m_Plan.every <= 0.0 || now < m_Next)
        return false;
    // The pause starts when the next tick would have been due. With a period of 10, a pause after
    // 2 and a length of 30, ticks come at 10 and 20, the call at 30 starts the pause, and the next
    // ticks come at 60 and 70. The sent count does not change meanwhile, so m_Paused is what keeps
    // the call at 60 from pausing again.
    if (!m_Paused && m_Plan.pauseAfter > 0 && m_Sent == m_Plan.pauseAfter)
    {
        m_Paused = true;
        m_Next = now + m_Plan.pauseSeconds;
        return false;
    }
    // Counted from now and not from the missed due time, so a late call gives one tick and no
    // burst: with a period of 10, a call at 35 sets the next tick to 45.
    m_Next = now + m_Plan.every;
    ++m_Sent;
    return true;
}

} // namespace GameServerSim
