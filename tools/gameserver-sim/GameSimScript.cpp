/*
 * Turns script text into a GameSimSettings, one line of words at a time. ReadGameScript hands the
 * words to GameScriptLine, which first offers them to the record and booth readers and then
 * matches the directive name together with its word count. A line that no branch takes counts as
 * malformed. Values go straight into the caller's settings, and nothing is undone when a later
 * line fails. The automatic send code depends on other lines, so it is only flagged while reading
 * and worked out at the end.
 */
#include "tools/gameserver-sim/GameSimScript.h"

#include "tools/appserver-sim/SimScript.h"
#include "tools/gameserver-sim/GameServerSim.h"

#include <vector>

namespace GameServerSim
{

namespace
{
// Parses in 64 bits so that a number too large is rejected instead of cut: 0x100000000 fails
// rather than becoming 0. value keeps its old content on failure.
bool GameScriptU32(const std::string& text, uint32_t& value)
{
    uint64_t wide = 0;
    if (!AppServerSim::ParseScriptU64(text, wide) || wide > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

// Narrows once more for message ids: 65535 passes, 65536 fails and leaves id as it was.
bool GameScriptId(const std::string& text, uint16_t& id)
{
    uint32_t value = 0;
    if (!GameScriptU32(text, value) || value > 0xFFFF)
        return false;
    id = static_cast<uint16_t>(value);
    return true;
}

// Expects at least one word, since words[0] is read at once.
bool GameScriptLine(const std::vector<std::string>& words, GameSimSettings& settings, bool& autoCode)
{
    const std::string& name = words[0];
    // Record and booth lines are claimed by their first word alone, so a false from their reader
    // is final and no later branch sees the line.
    if (IsRecordLine(name))
        return ReadRecordLine(words, settings);
    if (IsBoothLine(name))
        return ReadBoothLine(words, settings);
    if (name == "account" && words.size() == 3)
        return GameScriptU32(words[1], settings.accountId) && GameScriptU32(words[2], settings.connectData);
    if (name == "user" && words.size() == 2)
        return GameScriptU32(words[1], settings.userId);
    if (name == "changecode" && words.size() == 3)
    {
        long long frames = 0;
        if (!AppServerSim::ParseScriptNumber(words[1], 0, 1000000, frames))
            return false;
        settings.changeCodeAfter = static_cast<int>(frames);
        // An account line may still follow, so "auto" only sets the flag here. A later changecode
        // line with a number clears it again.
        autoCode = words[2] == "auto";
        return autoCode || GameScriptU32(words[2], settings.changeCode);
    }
    if (name == "maxframe" && words.size() == 2)
    {
        long long bytes = 0;
        if (!AppServerSim::ParseScriptNumber(words[1], 8, 65535, bytes))
            return false;
        settings.maxFrameLength = static_cast<int>(bytes);
        return true;
    }
    if (name == "split" && words.size() == 3)
    {
        long long bytes = 0, pause = 0;
        if (!AppServerSim::ParseScriptNumber(words[1], 0, 1 << 20, bytes) ||
            !AppServerSim::ParseScriptNumber(words[2], 0, 10000, pause))
            return false;
        settings.splitBytes = static_cast<size_t>(bytes);
        settings.splitPauseMs = static_cast<int>(pause);
        return true;
    }
    if (name == "afterlogin" && words.size() == 3)
    {
        uint16_t id = 0;
        std::string bytes;
        // Both words are parsed into locals first, so a bad one adds no half-filled record.
        if (!GameScriptId(words[1], id) || !AppServerSim::ParseScriptHex(words[2], bytes))
            return false;
        settings.afterLogin.emplace_back(id, bytes);
        return true;
    }
    if ((name == "tick" || name == "challenge") && words.size() == 2)
    {
        uint32_t value = 0;
        if (!GameScriptU32(words[1], value))
            return false;
        (name == "tick" ? settings.ticksAfterLogin : settings.challengesAfterLogin).push_back(value);
        return true;
    }
    if (name == "reply" && words.size() == 4)
    {
        uint16_t request = 0, reply = 0;
        std::string bytes;
        if (!GameScriptId(words[1], request) || !GameScriptId(words[2], reply) ||
            !AppServerSim::ParseScriptHex(words[3], bytes))
            return false;
        // The first line for a request id creates its list; further lines for the same id append
        // to it in script order.
        settings.replies[request].push_back({reply, bytes});
        return true;
    }
    // Five words give the offset and the filler length alone; nine add the four numbers of a
    // counted list.
    if (name == "variant" && (words.size() == 5 || words.size() == 9))
    {
        SimVariant variant;
        if (!GameScriptId(words[1], variant.id) || (words[2] != "toclient" && words[2] != "fromclient"))
            return false;
        variant.toClient = words[2] == "toclient";
        // Words 3 to 8 land in slots 0 to 5. The zeros make a five-word line leave the count and
        // list numbers at 0.
        uint32_t numbers[6] = {};
        for (size_t i = 3; i < words.size(); ++i)
        {
            if (!GameScriptU32(words[i], numbers[i - 3]) || numbers[i - 3] > 1024)
                return false;
        }
        variant.offset = numbers[0];
        variant.extra = numbers[1];
        variant.countOffset = numbers[2];
        variant.countWidth = numbers[3];
        variant.listStart = numbers[4];
        variant.entrySize = numbers[5];
        // A variant must add at least one byte. One from the client can't describe a list and
        // takes at most 4 filler bytes, so "variant 1 fromclient 0 5" fails.
        if (variant.extra == 0 || variant.countWidth > 4 ||
            (!variant.toClient && (variant.entrySize != 0 || variant.extra > 4)))
            return false;
        settings.variants.push_back(variant);
        return true;
    }
    return false;
}
} // namespace

bool ReadGameScript(const std::string& text, GameSimSettings& settings, std::string& error)
{
    bool autoCode = false;
    if (!AppServerSim::ForEachScriptLine(text, error,
                                         [&](const std::vector<std::string>& words)
                                         { return GameScriptLine(words, settings, autoCode); }))
        return false;
    // Runs after the last line, so the check value uses the final account numbers even when the
    // account line stands below changecode.
    if (autoCode)
        settings.changeCode = SimLoginCheckValue(settings.connectData, settings.accountId);
    return true;
}

} // namespace GameServerSim
