#include "tools/appserver-sim/SimContent.h"

#include "MsgIntegral.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <algorithm>

namespace AppServerSim
{

namespace
{
enum : uint16_t
{
    kNewNoticePush = 52,
    kNoticeQuery = 53,
    kNoticeList = 54,
    kTotalPoints = 110,
    kPointChange = 111,
    kMallQuery = 112,
    kMallPage = 113,
    kAddReal = 114,
    kAddRealAns = 115,
    kModifyReal = 116,
    kModifyRealAns = 117,
    kAddVirtual = 118,
    kAddVirtualAns = 119,
    kModifyVirtual = 120,
    kModifyVirtualAns = 121,
    kExchange = 122,
    kExchangeAns = 123,
};
// The largest page a query may ask for: the goods of one page are listed in one frame.
constexpr int kMaxPerPage = 100;

SimFrame ContentFrame(uint16_t id, const ::google::protobuf::MessageLite& message)
{
    SimFrame frame;
    frame.id = id;
    frame.payload = message.SerializePartialAsString();
    return frame;
}

std::string ScriptText(const std::string& word)
{
    if (word == "-")
        return std::string();
    std::string text = word;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// The request's consignee comes back with the scripted code (an undeclared code as 0).
template<class Request, class Reply>
SimFrame ConsigneeReply(uint16_t id, const std::string& payload, int code)
{
    Request request;
    request.ParsePartialFromString(payload);
    Reply reply;
    reply.set_rtcode(static_cast<typename Reply::returnCode>(Reply::returnCode_IsValid(code) ? code : 0));
    if (request.has_consigneddinfo())
        *reply.mutable_consigneddinfo() = request.consigneddinfo();
    return ContentFrame(id, reply);
}
} // namespace

bool SimContent::ApplyLine(const std::vector<std::string>& words)
{
    long long a = 0;
    long long b = 0;
    long long c = 0;
    const std::string& kind = words[0];
    if (kind == "notice")
    {
        if ((words.size() != 5 && words.size() != 6) || !ParseScriptNumber(words[1], INT64_MIN, INT64_MAX, a) ||
            !ParseScriptNumber(words[2], INT32_MIN, INT32_MAX, b) || (words.size() == 6 && words[5] != "new"))
            return false;
        m_Notices.push_back(
            SimNotice{a, static_cast<int32_t>(b), ScriptText(words[3]), ScriptText(words[4]), words.size() == 6});
        return true;
    }
    if (kind == "newnotice" && words.size() == 2 && ParseScriptNumber(words[1], 0, INT32_MAX, a))
    {
        m_NewNoticeCount = static_cast<int32_t>(a);
        return true;
    }
    if (kind == "points" && words.size() == 2 && ParseScriptNumber(words[1], INT64_MIN, INT64_MAX, a))
    {
        m_HasPoints = true;
        m_Points = a;
        return true;
    }
    if (kind == "pointchange" && words.size() == 4 && ParseScriptNumber(words[1], INT32_MIN, INT32_MAX, a) &&
        ParseScriptNumber(words[2], INT64_MIN, INT64_MAX, b) && ParseScriptNumber(words[3], INT64_MIN, INT64_MAX, c))
    {
        m_Changes.push_back(Change{static_cast<int32_t>(a), b, c});
        return true;
    }
    if (kind == "mall" && words.size() == 2 && ParseScriptNumber(words[1], 0, 100000, a))
    {
        m_MallCount = static_cast<int32_t>(a);
        return true;
    }
    if ((kind == "consignee" || kind == "exchange") && words.size() == 2 &&
        ParseScriptNumber(words[1], INT32_MIN, INT32_MAX, a))
    {
        (kind == "consignee" ? m_ConsigneeCode : m_ExchangeCode) = static_cast<int32_t>(a);
        return true;
    }
    return false;
}

void SimContent::AfterLogin(std::vector<SimFrame>& out) const
{
    if (m_HasPoints)
    {
        MsgTotalIntegral total;
        total.set_totalintegral(m_Points);
        out.push_back(ContentFrame(kTotalPoints, total));
    }
    for (const Change& change : m_Changes)
    {
        MsgIntegralChange message;
        message.set_actiontype(change.action);
        message.set_integral(change.delta);
        message.set_totalintegral(change.total);
        out.push_back(ContentFrame(kPointChange, message));
    }
    if (m_NewNoticeCount >= 0)
    {
        MsgNewNotifyS2C push;
        push.set_count(m_NewNoticeCount);
        out.push_back(ContentFrame(kNewNoticePush, push));
    }
}

bool SimContent::Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out, std::string& note) const
{
    switch (id)
    {
    case kNoticeQuery:
    {
        MsgNotifysInfoC2S request;
        request.ParsePartialFromString(payload);
        MsgNotifysInfoS2C reply;
        for (const SimNotice& notice : m_Notices)
        {
            if (notice.id <= request.lastexitnotifyid())
                continue;
            NotifyInfo* info = reply.add_listnotifysinfo();
            info->set_id(notice.id);
            info->set_title(notice.title);
            info->set_content(notice.content);
            info->set_begin_time(notice.begin);
            info->set_invalid_time(0);
            info->set_isnewmsg(notice.isNew);
        }
        note = "notice query after id " + std::to_string(request.lastexitnotifyid()) + ": " +
               std::to_string(reply.listnotifysinfo_size()) + " notices";
        out.push_back(ContentFrame(kNoticeList, reply));
        return true;
    }
    case kMallQuery:
    {
        MsgQueryIntegralShopItemC2S request;
        request.ParsePartialFromString(payload);
        const int perPage = std::clamp(request.countperpage(), 1, kMaxPerPage);
        const int pages = (m_MallCount + perPage - 1) / perPage;
        MsgQueryIntegralShopItemS2C reply;
        reply.set_pageindex(request.pageindex());
        reply.set_totalpage(pages);
        if (request.pageindex() >= 1 && request.pageindex() <= pages)
        {
            const int first = (request.pageindex() - 1) * perPage;
            for (int i = first; i < std::min(first + perPage, m_MallCount); ++i)
            {
                IntegralShopItem* item = reply.add_items();
                item->set_iditem(i + 1);
                item->set_type(i % 2);
                item->set_integral(100 + 10 * i);
                item->set_remaincount(5 + i);
            }
        }
        note = "mall page " + std::to_string(request.pageindex()) + " of " + std::to_string(pages) + " asked";
        out.push_back(ContentFrame(kMallPage, reply));
        return true;
    }
    case kAddReal:
        out.push_back(ConsigneeReply<MsgAddIntegralConsigneeRealC2S, MsgAddIntegralConsigneeRealS2C>(
            kAddRealAns, payload, m_ConsigneeCode));
        return true;
    case kModifyReal:
        out.push_back(ConsigneeReply<MsgModifyIntegralConsigneeRealC2S, MsgModifyIntegralConsigneeRealS2C>(
            kModifyRealAns, payload, m_ConsigneeCode));
        return true;
    case kAddVirtual:
        out.push_back(ConsigneeReply<MsgAddIntegralConsigneeVirtualC2S, MsgAddIntegralConsigneeVirtualS2C>(
            kAddVirtualAns, payload, m_ConsigneeCode));
        return true;
    case kModifyVirtual:
        out.push_back(ConsigneeReply<MsgModifyIntegralConsigneeVirtualC2S, MsgModifyIntegralConsigneeVirtualS2C>(
            kModifyVirtualAns, payload, m_ConsigneeCode));
        return true;
    case kExchange:
    {
        MsgExchangeIntegralItemS2C reply;
        reply.set_rtcode(static_cast<MsgExchangeIntegralItemS2C::returnCode>(
            MsgExchangeIntegralItemS2C::returnCode_IsValid(m_ExchangeCode) ? m_ExchangeCode : 0));
        out.push_back(ContentFrame(kExchangeAns, reply));
        return true;
    }
    default:
        return false;
    }
}

} // namespace AppServerSim
