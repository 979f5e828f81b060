// The novel requests' transport and their reply dispatcher.
#include "game/AppLogic/Novel/NovelData.h"

#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/TestHook.h"
#include "scripting-api/Time.h"
#include "scripting-api/WWW.h"

#include <chrono>

namespace AppLogic::Novel
{
struct NovelData::InFlight
{
    ScriptRef<OrvaneEngine::WWW> download;
    uint64_t serial = 0;
};

// Ends a request's transfer and forgets it, also when its routine is dropped unfinished.
struct NovelData::Landing
{
    Landing(NovelData& owner, std::shared_ptr<InFlight> held) : data(owner), flight(std::move(held)) {}
    Landing(const Landing&) = delete;
    Landing& operator=(const Landing&) = delete;
    NovelData& data;
    std::shared_ptr<InFlight> flight;
    ~Landing()
    {
        std::erase(data.m_InFlight, flight);
        flight->download->Dispose();
    }
};

namespace
{
const char* KindName(NovelRequestKind kind)
{
    switch (kind)
    {
    case NovelRequestKind::TitleList:
        return "titles";
    case NovelRequestKind::Contents:
        return "contents";
    case NovelRequestKind::ContentsChanges:
        return "changes";
    case NovelRequestKind::ChapterText:
        return "chapter";
    }
    return "other";
}

TestHook<std::function<double()>>& RequestClockOverride()
{
    static TestHook<std::function<double()>> clock;
    return clock;
}

double RequestClock()
{
    if (const std::function<double()>& clock = RequestClockOverride().Get())
        return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ContextValue(const NovelRequestContext& context, const char* key)
{
    const auto found = context.values.find(key);
    return found == context.values.end() ? std::string() : found->second;
}
} // namespace

void NovelData::SetRequestClockForTests(std::function<double()> clock)
{
    RequestClockOverride() = std::move(clock);
}

std::string NovelData::Locate(const std::string& url)
{
    // The query holds the account and the signature: logs see the address without it.
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

const std::string* NovelData::ReplyText(NovelRequestKind kind) const
{
    const auto found = m_ReplyTexts.find(static_cast<uint32_t>(kind));
    return found == m_ReplyTexts.end() || !found->second ? nullptr : &*found->second;
}

void NovelData::SetReplyText(NovelRequestKind kind, std::optional<std::string> text)
{
    m_ReplyTexts[static_cast<uint32_t>(kind)] = std::move(text);
}

std::vector<NovelData::InFlightStatus> NovelData::InFlightState() const
{
    std::vector<InFlightStatus> state;
    for (const std::shared_ptr<InFlight>& flight : m_InFlight)
        state.push_back({flight->serial, static_cast<size_t>(flight->download->get_bytesDownloaded()),
                         flight->download->get_isDone()});
    return state;
}

System::Collections::EnumeratorRoutine NovelData::PostRequest(std::string url, std::string requestName, Body body,
                                                              NovelRequestKind kind, NovelRequestContext context)
{
    SetReplyText(kind, std::nullopt);
    const OrvaneEngine::WWW::Headers headers{{Names::kClientHeader, Names::kClientHeaderValue},
                                             {Names::kRequestHeader, requestName}};
    const std::string json = Json::WriteObject(body);
    const OrvaneEngine::WWW::Bytes bytes(json.begin(), json.end());
    auto flight = std::make_shared<InFlight>();
    flight->download = Scripting::New<OrvaneEngine::WWW>(url, bytes, headers);
    flight->serial = m_NextSerial++;
    m_InFlight.push_back(flight);
    // Also when the routine is dropped unfinished (its behaviour destroyed): the transfer ends.
    std::optional<Landing> landing;
    landing.emplace(*this, flight);
    OrvaneEngine::WWW& download = *flight->download;
    const std::string where = Locate(url);

    // The stall timer restarts whenever the received bytes grow: a slow reply that keeps
    // arriving is waited for, one that stops is abandoned after kStallSeconds of frame time.
    // A reply that never stops trickling is cut by the request's whole deadline.
    float stalled = 0.0f;
    size_t highest = 0;
    std::string failure;
    const double started = RequestClock();
    while (!download.get_isDone())
    {
        co_yield nullptr;
        const std::optional<std::string> error = download.get_error();
        if (error)
            failure = *error;
        else if (stalled >= kStallSeconds)
            failure = "no reply data for " + std::to_string(static_cast<int>(kStallSeconds)) + " s";
        else if (RequestClock() - started >= kRequestSeconds)
            failure = "no whole reply in " + std::to_string(static_cast<int>(kRequestSeconds)) + " s";
        const auto received = static_cast<size_t>(download.get_bytesDownloaded());
        if (failure.empty() && received > kMaxReplyBytes)
            failure = "the reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
        if (!failure.empty())
            break;
        LogModule::LogDebug("NovelData: {0} request at {1}%", KindName(kind),
                            static_cast<int>(download.get_progress() * 100.0f));
        if (received > highest)
        {
            highest = received;
            stalled = 0.0f;
        }
        else
            stalled += OrvaneEngine::Time::get_deltaTime();
    }
    if (failure.empty())
    {
        // A reply that ended in an error while the loop looked the other way.
        if (const std::optional<std::string> error = download.get_error())
            failure = *error;
    }
    std::optional<std::string> reply;
    if (failure.empty())
    {
        const std::optional<OrvaneEngine::WWW::Bytes> received = download.get_bytes();
        if (received && received->size() > kMaxReplyBytes)
            failure = "the reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
        else
            reply = received ? std::string(received->begin(), received->end()) : std::string();
    }
    landing.reset();
    if (!failure.empty())
        LogModule::Warn("NovelData: the {0} request to {1} failed: {2}", KindName(kind), where, failure);
    else
        SetReplyText(kind, std::move(reply));
    PostReceived(kind, failure.empty(), context);
}

void NovelData::PostReceived(NovelRequestKind kind, bool ok, const NovelRequestContext& context)
{
    rapidjson::Document document;
    const rapidjson::Value* reply = nullptr;
    if (ok)
    {
        const std::string* text = ReplyText(kind);
        if (text != nullptr && Json::Parse(*text, document, kMaxReplyBytes))
            reply = &document;
        else
            LogModule::Warn("NovelData: the {0} reply is no JSON", KindName(kind));
    }
    const NovelTitlePtr& title = context.title;
    switch (kind)
    {
    case NovelRequestKind::TitleList:
        NovelTitlesJsonDataToLocalData(reply);
        // A reply that is no JSON object is no title list: the list screen hears of a failure.
        MessageHelper::Broadcast<bool>(MessageName::NovelPanelFlag, ok && reply != nullptr && reply->IsObject());
        break;
    case NovelRequestKind::Contents:
    {
        if (!title)
        {
            MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, false, 0, 0);
            break;
        }
        const bool result = NovelContentJsonDataToLocalData(reply, title->novelId, title->novelType);
        title->contentsCheckStamp = Json::ParseU32(Base::TimeStamp::GetUtcNowTimeStamp());
        MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, ok && result,
                                                           title->novelId, title->novelType);
        break;
    }
    case NovelRequestKind::ContentsChanges:
    {
        if (!title)
        {
            MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, false, 0, 0);
            break;
        }
        if (!AnalyzeChangesInTitles(reply, title))
            MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, false,
                                                               title->novelId, title->novelType);
        break;
    }
    case NovelRequestKind::ChapterText:
    {
        if (!title)
        {
            MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentAnswered, false, 0, 0);
            break;
        }
        const uint32_t contentId = Json::ParseU32(ContextValue(context, Names::kContentId));
        const uint32_t chapterId = Json::ParseU32(ContextValue(context, Names::kChapterId));
        const bool result = ApplyNovelChapterDataChange(reply, title, contentId, chapterId);
        MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentAnswered, ok && result,
                                                           title->novelId, title->novelType);
        break;
    }
    }
}
} // namespace AppLogic::Novel
