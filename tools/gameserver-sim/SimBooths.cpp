/*
 * Reads the market's script lines into the settings and answers market requests from them.
 * ReadBoothLine fills settings.booths, items always joining a booth already read. SimBoothAnswer
 * decodes the request, has FindBooth choose a booth and BoothFrames turn it into records, or
 * answers a name query with a player record. Answering changes nothing but the log, so the same
 * request gets the same frames each time.
 */
#include "tools/gameserver-sim/SimBooths.h"

#include "tools/appserver-sim/SimScript.h"
#include "tools/gameserver-sim/GameServerSim.h"

#include <algorithm>

namespace GameServerSim
{
namespace
{
constexpr uint16_t kMarketItemRequest = 1009;
constexpr uint16_t kMarketNameRecord = 1015;
constexpr uint16_t kMarketPlayerRecord = 1014;
constexpr uint16_t kMarketBoothItemRecord = 1108;
constexpr uint32_t kMarketByNumber = 114, kMarketRefreshByNumber = 118, kMarketNext = 115, kMarketPrevious = 148;
constexpr uint16_t kMarketBoothNameType = 125, kMarketPlayerQueryType = 30;
constexpr uint8_t kMarketViewedPlayerType = 1;
constexpr size_t kMarketNameHead = 6;
constexpr size_t kMarketNameRoom = 1017;
constexpr size_t kMarketItemExSize = 80;
constexpr size_t kMarketItemExRoom = 941;
constexpr size_t kMarketPlayerSize = 212;
constexpr size_t kMarketPlayerRoom = 809;
constexpr uint32_t kMarketLastBooth = 98;

// Grows the string with zeros when the number lies past its end, and writes the low byte first.
// The width is at most 4, the bytes value has.
void BoothPut(std::string& bytes, size_t offset, unsigned width, uint32_t value)
{
    if (bytes.size() < offset + width)
        bytes.resize(offset + width, '\0');
    for (unsigned i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Missing bytes read as zero, so a booth request too short to hold its action gives action 0,
// which matches none of the market actions and goes unanswered.
uint32_t BoothGet(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

// A counted list of at most one text that fits the room.
std::string BoothText(const std::string& text, size_t room)
{
    // An empty text becomes a single zero byte, a list with no entries.
    if (text.empty())
        return std::string(1, '\0');
    // The length must fit one byte, hence 255; the two bytes taken off the room are the count and
    // the length. The room must be at least 2, or the subtraction wraps. "Ann" comes out as 1, 3,
    // then its three letters.
    const std::string piece = text.substr(0, std::min<size_t>({255, room - 2}));
    return std::string(1, '\1') + static_cast<char>(piece.size()) + piece;
}

// Reads back the first text of such a list. A zero count, a missing length byte or a length that
// runs past the end all give an empty string.
std::string BoothFirstText(const std::string& bytes, size_t offset)
{
    if (offset + 1 >= bytes.size() || bytes[offset] == '\0')
        return std::string();
    // Without the unsigned cast a length above 127 could turn negative and then into a huge size.
    const size_t n = static_cast<uint8_t>(bytes[offset + 1]);
    return offset + 2 + n <= bytes.size() ? bytes.substr(offset + 2, n) : std::string();
}

// max must not exceed 0xFFFFFFFF, or the cast would cut the number. value is set only on success.
bool BoothNumber(const std::string& word, long long max, uint32_t& value)
{
    long long parsed = 0;
    if (!AppServerSim::ParseScriptNumber(word, 0, max, parsed))
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Booths stand in script order, not sorted, so the neighbours are found by a full pass. With
// booths 3, 9 and 5, the next after 3 is 5 and the previous before 9 is 5. There is no
// wrap-around: next after 9 gives null.
const SimBooth* FindBooth(const GameSimSettings& settings, uint32_t number, uint32_t action)
{
    const SimBooth* found = nullptr;
    for (const SimBooth& booth : settings.booths)
    {
        if (action == kMarketByNumber || action == kMarketRefreshByNumber)
        {
            // The first booth of a number wins. ReadBoothLine adds items to that same one, so a
            // repeated number stays consistent.
            if (booth.number == number)
                return &booth;
        }
        else if (action == kMarketNext && booth.number > number)
        {
            if (found == nullptr || booth.number < found->number)
                found = &booth;
        }
        else if (action == kMarketPrevious && booth.number < number)
        {
            if (found == nullptr || booth.number > found->number)
                found = &booth;
        }
    }
    return found;
}

// The name record comes first and is sent for null as well, with number 0 and an empty text list,
// so a search that finds nothing still gets an answer.
std::vector<GameFrame> BoothFrames(const SimBooth* booth)
{
    std::vector<GameFrame> frames;
    std::string name(kMarketNameHead, '\0');
    BoothPut(name, 0, 4, booth != nullptr ? booth->number : 0);
    BoothPut(name, 4, 2, kMarketBoothNameType);
    frames.push_back({kMarketNameRecord, name + BoothText(booth != nullptr ? booth->owner : std::string(), kMarketNameRoom)});
    if (booth == nullptr)
        return frames;
    for (const SimBoothItem& item : booth->items)
    {
        std::string r(kMarketItemExSize, '\0');
        BoothPut(r, 0, 4, item.id);
        BoothPut(r, 4, 4, booth->number);
        // The same test on eprice picks the price here and the action at byte 20; the two must
        // change together, or a price would be shown in the wrong currency.
        BoothPut(r, 8, 4, item.eprice > 0 ? item.eprice : item.price);
        BoothPut(r, 12, 4, item.type);
        BoothPut(r, 16, 2, 1);
        BoothPut(r, 18, 2, 1);
        BoothPut(r, 20, 1, item.eprice > 0 ? 5 : 4);
        frames.push_back({kMarketBoothItemRecord, r + BoothText(std::string(), kMarketItemExRoom)});
    }
    return frames;
}
} // namespace

bool IsBoothLine(const std::string& word)
{
    return word == "booth" || word == "boothitem";
}

bool ReadBoothLine(const std::vector<std::string>& words, GameSimSettings& settings)
{
    if (words[0] == "booth" && words.size() == 3)
    {
        SimBooth booth;
        // Number 0 is refused because the name record uses it to say that there is no such booth.
        if (!BoothNumber(words[1], kMarketLastBooth, booth.number) || booth.number == 0)
            return false;
        booth.owner = words[2];
        // An owner with a real space would make four words and fail the size test, so the script
        // writes an underscore.
        std::replace(booth.owner.begin(), booth.owner.end(), '_', ' ');
        settings.booths.push_back(booth);
        return true;
    }
    if (words[0] == "boothitem" && words.size() == 5)
    {
        uint32_t number = 0;
        SimBoothItem item;
        if (!BoothNumber(words[1], kMarketLastBooth, number) || !BoothNumber(words[2], 0xFFFFFFFFll, item.type) ||
            !BoothNumber(words[3], 0xFFFFFFFFll, item.price) || !BoothNumber(words[4], 0xFFFFFFFFll, item.eprice))
            return false;
        for (SimBooth& booth : settings.booths)
            if (booth.number == number)
            {
                // The id is taken from the item count before the push: the second item of booth 3
                // becomes 302.
                item.id = number * 100 + static_cast<uint32_t>(booth.items.size()) + 1;
                booth.items.push_back(item);
                return true;
            }
        return false;
    }
    return false;
}

std::vector<GameFrame> SimBoothAnswer(const GameSimSettings& settings, uint16_t id, const std::string& payload,
                                      std::vector<std::string>& log)
{
    if (settings.booths.empty())
        return {};
    if (id == kMarketItemRequest)
    {
        const uint32_t number = BoothGet(payload, 4, 4);
        const uint32_t action = BoothGet(payload, 8, 2);
        // Other actions of 1009 leave without a log line, as they aren't market requests.
        if (action != kMarketByNumber && action != kMarketRefreshByNumber && action != kMarketNext && action != kMarketPrevious)
            return {};
        const char* what = action == kMarketNext ? "next booth after " : action == kMarketPrevious ? "previous booth before " : "booth ";
        log.push_back("1009 " + std::string(what) + std::to_string(number));
        return BoothFrames(FindBooth(settings, number, action));
    }
    // Message 1015 also names booths in the answers, so the type in bytes 4 and 5 decides whether
    // it is a player query.
    if (id == kMarketNameRecord && BoothGet(payload, 4, 2) == kMarketPlayerQueryType)
    {
        const std::string name = BoothFirstText(payload, kMarketNameHead);
        log.push_back("1015 player " + name);
        std::string r(kMarketPlayerSize, '\0');
        // The numbers of the player record are the same for each name asked; only the text at its
        // end differs.
        BoothPut(r, 0, 4, 900000);
        BoothPut(r, 4, 4, 1001);
        BoothPut(r, 112, 1, 50);
        BoothPut(r, 113, 1, 10);
        BoothPut(r, 120, 1, kMarketViewedPlayerType);
        return {{kMarketPlayerRecord, r + BoothText(name, kMarketPlayerRoom)}};
    }
    return {};
}
} // namespace GameServerSim
