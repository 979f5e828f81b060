/*
 * Gives the message classes their common route in and out: handlers are registered on the
 * receiver's table, and requests leave through the sender singleton. Text passes through the GB
 * conversion in both directions, and the numeric parsers share one template that writes its result
 * only on success. The hero and login helpers read the live game manager on each call and keep
 * nothing here. The Raise functions turn a kind and value into a broadcast, so that message
 * handlers need not know which windows listen.
 */
#include "game/Network/StructMsg/StructMsgBase.h"

#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/Monster/NoticeInfo.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace Network::StructMsg
{
Network::MessageHandlerMgr& NativeMsgHandlers()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

void SendStructMsg(const IExtensible& msg, int16_t id, bool secret)
{
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&msg, static_cast<CppInterface::CppMsgId>(id), secret);
}

std::string DecodeGbText(const std::string& bytes)
{
    if (bytes.empty())
        return std::string();
    return StringEncodingConvert::GetUniStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string DecodeGbText(const std::optional<std::string>& bytes)
{
    return bytes ? DecodeGbText(*bytes) : std::string();
}

std::string EncodeGbText(const std::string& text)
{
    const std::vector<uint8_t> gb = StringEncodingConvert::ConvertToGb(text);
    return std::string(gb.begin(), gb.end());
}

std::string TextAt(const std::vector<std::string>& texts, size_t index)
{
    return index < texts.size() ? DecodeGbText(texts[index]) : std::string();
}

// Empty parts are kept, so positions stay meaningful: "a  b" gives "a", "" and "b", a closing
// space adds an empty last part, and an empty text gives one empty part. The result therefore has
// at least one entry.
std::vector<std::string> SplitNameText(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

namespace
{
bool IsParseWhite(char c)
{
    // The range from tab to carriage return covers the line feed, vertical tab and form feed too,
    // whatever the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The invariant integer parse of the managed runtime: white space on both sides, one leading
// sign, then digits only. An unsigned value takes a minus sign before zero digits alone.
template<class T>
bool ParseWholeDecimal(const std::string& text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && IsParseWhite(*first))
        ++first;
    while (last != first && IsParseWhite(last[-1]))
        --last;
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-'))
    {
        negative = *first == '-';
        ++first;
    }
    // Needs a digit right after the optional sign. This refuses "", "-" and "+-5", and lets the
    // loop below accept a run of zeros without asking whether there was a digit.
    if (first == last || *first < '0' || *first > '9')
        return false;
    if (negative && std::is_unsigned_v<T>)
    {
        // "-0" and "-000" become 0, while "-1" fails at its first digit that is not zero.
        for (const char* at = first; at != last; ++at)
        {
            if (*at != '0')
                return false;
        }
        value = 0;
        return true;
    }
    // Read as the magnitude's type, so the most negative value fits.
    using Magnitude = std::make_unsigned_t<T>;
    Magnitude magnitude = 0;
    const auto [end, ec] = std::from_chars(first, last, magnitude);
    // An error code means the digits overflow the type; an early end means something follows them,
    // as in "12a" or "1 2".
    if (ec != std::errc() || end != last)
        return false;
    if constexpr (std::is_signed_v<T>)
    {
        // For int32_t the limit is 2147483647, or 2147483648 after a minus sign.
        const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
        if (magnitude > limit)
            return false;
        // The subtraction is done unsigned, where it wraps: negating 2147483648 as an int32_t
        // would overflow.
        value = negative ? static_cast<T>(Magnitude{0} - magnitude) : static_cast<T>(magnitude);
    }
    else
    {
        value = magnitude;
    }
    return true;
}
} // namespace

bool ParseInt32(const std::string& text, int32_t& value)
{
    return ParseWholeDecimal(text, value);
}

bool ParseUInt32(const std::string& text, uint32_t& value)
{
    return ParseWholeDecimal(text, value);
}

bool ParseUInt64(const std::string& text, uint64_t& value)
{
    return ParseWholeDecimal(text, value);
}

GameLogic::GameManager& Game()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

GameLogic::HeroData& Hero()
{
    return Game().GetHeroData();
}

bool IsForHero(uint32_t userId)
{
    return Hero().IsHero(userId);
}

void AddLoginLogLine(const char* message, uint32_t number)
{
    // Outside a login the call does nothing, so handlers can call it for each message.
    if (!Game().IsDoingLoginGame())
        return;
    Singleton<Base::RemoteLog::GameLoginLog>::Instance()->AddLogInfo(std::string("received ") + message + " " +
                                                                     std::to_string(number) + " during game login");
}

void RaiseMergeNotice(int32_t kind, int32_t value)
{
    MessageHelper::Broadcast<MonsterMergeDlg::NoticeInfo>(MessageName::PetMergeChanged, {kind, value});
}

void RaisePackageNotice(int32_t kind, int32_t value)
{
    MessageHelper::Broadcast<GameMonsterPackageMain::NoticeInfo>(MessageName::PetPackageChanged, {kind, value});
}

void RaiseItemPackage(int value)
{
    MessageHelper::Broadcast<int>(MessageName::ItemPackageReceived, value);
}

void RaisePlayerWindow(int value)
{
    MessageHelper::Broadcast<int>(MessageName::PlayerWindowChanged, value);
}

void RaisePackageTypeEvents(int packageType)
{
    // Type 0 refreshes the item package, type 1 both the merge and the creature package windows,
    // type 2 the creature package windows with kind 2. Other types raise nothing.
    switch (packageType)
    {
    case 0:
        RaiseItemPackage(0);
        break;
    case 1:
        RaiseMergeNotice(0, 0);
        RaisePackageNotice(0, 0);
        break;
    case 2:
        RaisePackageNotice(2, 0);
        break;
    default:
        break;
    }
}
} // namespace Network::StructMsg
