/*
 * Puts questions to the native library in two steps: GetInfoReq takes the serialised request and
 * returns the answer's length, then GetInfoReturn fills the buffer with the answer. The named
 * queries go through SendCppReq and take their result from the first string. A failed round trip
 * ends as no strings, so each query decides what a missing answer means.
 */
#include "game/CppInterface/CppInfoGetter.h"

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "game/Global/GameLog.h"

#include <charconv>
#include <exception>
#include <string_view>

namespace CppInterface
{
namespace
{
// Reused by every query; main thread only.
struct QueryState
{
    AOTDataConfig serializer;
    CppMsg::CppMsgStrInfo request;
    std::string sendStream;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(128);
    std::vector<std::string> answer;
};

QueryState& State()
{
    static QueryState state;
    return state;
}

void Grow(std::vector<unsigned char>& buffer, size_t length)
{
    // The buffer never shrinks, and growing discards its contents, so it is filled only after this
    // call.
    if (buffer.size() < length)
        buffer.assign(length, 0);
}
} // namespace

const std::vector<std::string>& CppInfoGetter::SendCppReq(const std::vector<std::string>& request)
{
    QueryState& s = State();
    // Clearing first makes every early return give no strings. The result refers to this shared
    // vector, so a caller must copy what it wants to keep before the next query.
    s.answer.clear();
    s.request.infos.assign(request.begin(), request.end());
    try
    {
        s.serializer.SerializeMessageTo(s.request, s.sendStream);
    }
    catch (const std::exception& error)
    {
        GameLog(GameLogLevel::Error, std::string("info request cannot be serialised: ") + error.what());
        return s.answer;
    }
    // The length is passed as a short, which holds at most 32767.
    if (s.sendStream.size() > 32767)
    {
        GameLog(GameLogLevel::Error, "info request of " + std::to_string(s.sendStream.size()) + " bytes is too long");
        return s.answer;
    }
    Grow(s.buffer, s.sendStream.size());
    std::copy(s.sendStream.begin(), s.sendStream.end(), s.buffer.begin());
    const int length = GetInfoReq(s.buffer.data(), static_cast<short>(s.sendStream.size()));
    if (length <= 0)
        return s.answer;
    // GetInfoReturn is given no size, so the room for the answer must exist before the call.
    Grow(s.buffer, static_cast<size_t>(length));
    GetInfoReturn(s.buffer.data());
    try
    {
        // Bytes past length may remain from an earlier, longer exchange and are left out.
        auto answer = s.serializer.Deserialize<CppMsg::CppMsgStrInfo>(
            std::string_view(reinterpret_cast<const char*>(s.buffer.data()), static_cast<size_t>(length)));
        s.answer = std::move(answer->infos);
    }
    catch (const std::exception& error)
    {
        GameLog(GameLogLevel::Error, std::string("info answer does not read: ") + error.what());
    }
    return s.answer;
}

int CppInfoGetter::ParseDecimalAnswer(const std::vector<std::string>& answer, int fallback, const char* query)
{
    if (answer.empty())
        return fallback;
    const std::string& text = answer.front();
    int value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    // The whole text has to be a number that fits in an int: -1 reads, while 3x, +3 and
    // 99999999999 give the fallback.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end)
    {
        GameLog(GameLogLevel::Error, std::string(query) + " answered \"" + text + "\", not a decimal number; using " +
                                         std::to_string(fallback));
        return fallback;
    }
    return value;
}

bool CppInfoGetter::CheckIsPassportExistAndValid(const std::string& passport)
{
    const auto& answer = SendCppReq({"CheckIsPassportExistAndValid", passport});
    return answer.empty() || answer.front() != "false";
}

std::string CppInfoGetter::GetCurrHarlAccount()
{
    const auto& answer = SendCppReq({"GetCurrHarlAccount"});
    return answer.empty() ? std::string() : answer.front();
}

int CppInfoGetter::GetNetWorkState()
{
    return ParseDecimalAnswer(SendCppReq({"GetNetWorkState"}), 0, "GetNetWorkState");
}

bool CppInfoGetter::OpenSystemSetDlg()
{
    const auto& answer = SendCppReq({"OpenSystemSetDlg"});
    // Unlike in the passport check, a missing answer counts as false.
    return !answer.empty() && answer.front() == "true";
}

int CppInfoGetter::GetCameraStatus()
{
    return ParseDecimalAnswer(SendCppReq({"GetCameraStatus"}), 2, "GetCameraStatus");
}
} // namespace CppInterface
