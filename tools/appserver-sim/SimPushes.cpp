#include "tools/appserver-sim/SimPushes.h"

#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <climits>
#include <cstdint>

namespace AppServerSim
{
namespace
{
constexpr uint16_t kNoticePush = 106;
constexpr uint16_t kDialogBoxPush = 109;
constexpr uint16_t kDeviceInfoPush = 150;
constexpr size_t kNoticeWords = 4;

std::string ScriptWord(const std::string& word)
{
    return word == "-" ? std::string() : word;
}

// A notice's time: Unix seconds, or "now" or "now-N" (N seconds before the server's script
// moment), so that a demo's notices fall on the day it is run.
bool NoticeTime(const std::string& word, int64_t now, long long& time)
{
    if (word.rfind("now", 0) != 0)
        return ParseScriptNumber(word, 0, UINT32_MAX, time);
    long long before = 0;
    if (word.size() > 3 && (word[3] != '-' || !ParseScriptNumber(word.substr(4), 0, UINT32_MAX, before)))
        return false;
    time = static_cast<long long>(now) - before;
    return time >= 0 && time <= static_cast<long long>(UINT32_MAX);
}

bool NoticePayload(const std::vector<std::string>& words, size_t from, int64_t now, std::string& payload)
{
    if (words.size() <= from || (words.size() - from) % kNoticeWords != 0)
        return false;
    MsgSecureNotifyS2C message;
    for (size_t at = from; at < words.size(); at += kNoticeWords)
    {
        long long type = 0;
        long long time = 0;
        if (!ParseScriptNumber(words[at], INT32_MIN, INT32_MAX, type) || !NoticeTime(words[at + 2], now, time))
            return false;
        SecureNotifyInfo* info = message.add_info();
        info->set_type(static_cast<int32_t>(type));
        info->set_passport(ScriptWord(words[at + 1]));
        info->set_timestamp(static_cast<uint32_t>(time));
        info->set_param(ScriptWord(words[at + 3]));
    }
    return message.SerializeToString(&payload);
}

bool DialogBoxPayload(const std::vector<std::string>& words, size_t from, std::string& payload)
{
    long long kind = 0;
    if (words.size() < from + 2 || !ParseScriptNumber(words[from], 0, 3, kind))
        return false;
    std::string text;
    for (size_t at = from + 1; at < words.size(); ++at)
        text += (at > from + 1 ? " " : "") + words[at];
    MsgDialogBox message;
    message.set_content(text);
    // Kind 0 is no kind of the schema: written by hand so a client's fallback can be tried.
    if (kind != 0)
        message.set_dltype(static_cast<MsgDialogBox_DialogType>(kind));
    message.set_opt(MsgDialogBox_OptType_OPT_DEFAULT);
    if (!message.SerializePartialToString(&payload))
        return false;
    if (kind == 0)
        payload += std::string("\x10\x00", 2); // field 2, varint 0
    return true;
}
} // namespace

bool IsPushLine(const std::string& word)
{
    return word == "push" || word == "keepsession" || word == "learnsn";
}

bool ApplyPushLine(const std::vector<std::string>& words, AppServer& server)
{
    if (words[0] == "learnsn")
    {
        if (words.size() != 1)
            return false;
        server.SetLearnDeviceSn(true);
        return true;
    }
    if (words[0] == "keepsession")
        return words.size() == 2 && server.KeepSession(words[1]);
    long long after = 0;
    long long id = 0;
    if (words.size() < 3 || !ParseScriptNumber(words[1], 0, 0xFFFF, after) ||
        !ParseScriptNumber(words[2], 0, 0xFFFF, id))
        return false;
    SimFrame frame;
    frame.id = static_cast<uint16_t>(id);
    switch (frame.id)
    {
    case kNoticePush:
        if (!NoticePayload(words, 3, server.ScriptNow(), frame.payload))
            return false;
        break;
    case kDialogBoxPush:
        if (!DialogBoxPayload(words, 3, frame.payload))
            return false;
        break;
    case kDeviceInfoPush:
        if (words.size() != 3)
            return false;
        break;
    default:
        return false;
    }
    server.PushAfter(static_cast<uint16_t>(after), frame);
    return true;
}

} // namespace AppServerSim
