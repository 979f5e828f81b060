#include "game/AppLogic/Novel/NovelRequestManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Base/PassportOlvic/PDesc.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameLogic/TextureManager.h"
#include "game/Global/BehaviourSingletons.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <strings.h>

namespace AppLogic::Novel
{
namespace
{
NovelData* s_DataForTests = nullptr;

bool IsDebug()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr && app->IsDebug();
}

// The cached text, or the table's value under the mode's key while it is empty.
const std::string& Configured(std::string& cache, const char* releaseKey, const char* debugKey)
{
    if (cache.empty())
        cache = GameContent::Config::GetCommonConfigString(IsDebug() ? debugKey : releaseKey);
    return cache;
}
} // namespace

NovelData* CurrentNovelData()
{
    if (s_DataForTests != nullptr)
        return s_DataForTests;
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Novels() : nullptr;
}

void SetNovelDataForTests(NovelData* data)
{
    s_DataForTests = data;
}

NovelRequestManager::NovelRequestManager()
{
    if (s_Instance == nullptr)
        s_Instance = this;
}

NovelRequestManager::~NovelRequestManager()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void NovelRequestManager::Awake()
{
    MessageHelper::AddListener(
        MessageName::NovelTitleChanges,
        MessageHandler<NovelTitlePtr>::Bind<&NovelRequestManager::NovelCheckUpdatesInTitlesReceiveHandler>(this));
}

void NovelRequestManager::OnDestroy()
{
    MessageHelper::RemoveListener(
        MessageName::NovelTitleChanges,
        MessageHandler<NovelTitlePtr>::Bind<&NovelRequestManager::NovelCheckUpdatesInTitlesReceiveHandler>(this));
    if (s_Instance == this)
        s_Instance = nullptr;
}

NovelRequestManager* NovelRequestManager::GetInstance()
{
    if (s_Instance == nullptr)
        s_Instance = FindOrCreateKeptBehaviour<NovelRequestManager>(kObjectName);
    return s_Instance;
}

const std::string& NovelRequestManager::NovelHostUrl()
{
    return Configured(m_HostUrl, Names::kHostUrlKey, Names::kHostUrlDebugKey);
}

const std::string& NovelRequestManager::NovelImgUrl()
{
    return Configured(m_ImageUrl, Names::kImgUrlKey, Names::kImgUrlDebugKey);
}

std::string NovelRequestManager::SignedUrl(const std::string& pattern, const std::string& account,
                                           const std::string& stamp, const std::string& prefix)
{
    const std::string signature =
        Base::PassportOlvic::PDesc::Std_Encrypt_MD5(prefix + account + stamp, Names::kEncoding);
    std::string url = pattern;
    Json::ReplaceAll(url, "{0}", GameLogic::TextureManager::EscapePathPart(account));
    Json::ReplaceAll(url, "{1}", GameLogic::TextureManager::EscapePathPart(stamp));
    Json::ReplaceAll(url, "{2}", signature);
    return url;
}

bool NovelRequestManager::IsAllowedAddress(const std::string& url, std::string& host, const char* listKey)
{
    host.clear();
    const std::string scheme = "https://";
    const size_t schemeEnd = url.find("://");
    const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string authority = url.substr(
        authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    if (authority.empty() || authority.front() == '[')
        host = authority.substr(0, authority.find(']') + 1);
    else
        host = authority.substr(0, authority.find(':'));
    // A user part could make the host something other than it reads.
    if (authority.find('@') != std::string::npos || host.empty())
        return false;
    if (url.size() < scheme.size() || strncasecmp(url.c_str(), scheme.c_str(), scheme.size()) != 0)
        return false;
    const std::string list =
        GameContent::Config::GetCommonConfigString(listKey != nullptr ? listKey : Names::kAllowedHostsKey);
    size_t start = 0;
    while (start < list.size())
    {
        const size_t end = std::min(list.find_first_of(", ", start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && strcasecmp(entry.c_str(), host.c_str()) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void NovelRequestManager::Send(NovelRequestKind kind, const std::string& requestName, NovelData::Body body,
                               NovelRequestContext context)
{
    NovelData* data = CurrentNovelData();
    if (data == nullptr)
    {
        LogModule::Warn("NovelRequestManager: no novel data; the {0} request is not sent", requestName);
        return;
    }
    const std::string pattern = NovelHostUrl();
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const std::string stamp = Base::TimeStamp::GetNowTimeStamp();
    const std::string prefix = GameContent::Config::GetCommonConfigString(Names::kSignPrefixKey);
    const std::string url = SignedUrl(pattern, account, stamp, prefix);
    std::string host;
    if (!IsAllowedAddress(url, host))
    {
        if (pattern.empty())
            LogModule::Warn("NovelRequestManager: no novel service address is configured; nothing is sent");
        else
            LogModule::Warn("NovelRequestManager: the novel service host {0} is not an allowed https host; nothing "
                            "is sent",
                            host);
        data->SetReplyText(kind, std::nullopt);
        data->PostReceived(kind, false, context);
        return;
    }
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(
        data->PostRequest(url, requestName, std::move(body), kind, std::move(context)));
}

void NovelRequestManager::PostTitlesRequest()
{
    NovelData* data = CurrentNovelData();
    const std::string stamp = data != nullptr ? data->LastTitleUpdateTimestamp() : std::string(Names::kDefaultStamp);
    Send(NovelRequestKind::TitleList, Names::kTitlesRequest, {{Names::kUpdateStamp, stamp}}, {});
}

void NovelRequestManager::PostContentRequest(const NovelTitlePtr& title)
{
    if (!title)
        return;
    NovelRequestContext context;
    context.title = title;
    Send(NovelRequestKind::Contents, Names::kContentsRequest + std::to_string(title->novelId),
         {{Names::kNovelType, std::to_string(title->novelType)}}, std::move(context));
}

void NovelRequestManager::CheckNovelTitleItemUpdate(const NovelTitlePtr& title, const std::string& since)
{
    if (!title)
        return;
    NovelRequestContext context;
    context.title = title;
    context.values[Names::kNovelId] = std::to_string(title->novelId);
    context.values[Names::kNovelType] = std::to_string(title->novelType);
    Send(NovelRequestKind::ContentsChanges, Names::kChangesRequest + std::to_string(title->novelId),
         {{Names::kUpdateStamp, since}, {Names::kNovelType, std::to_string(title->novelType)}}, std::move(context));
}

void NovelRequestManager::RequestNovelTextData(const NovelTitlePtr& title, uint32_t contentId, uint32_t chapterId)
{
    if (!title)
        return;
    NovelRequestContext context;
    context.title = title;
    context.values[Names::kContentId] = std::to_string(contentId);
    context.values[Names::kChapterId] = std::to_string(chapterId);
    Send(NovelRequestKind::ChapterText, Names::kChapterRequest + std::to_string(title->novelId),
         {{Names::kContentId, std::to_string(contentId)},
          {Names::kChapterId, std::to_string(chapterId)},
          {Names::kNovelType, std::to_string(title->novelType)}},
         std::move(context));
}

void NovelRequestManager::CheckContentsUpdate(const NovelTitlePtr& title)
{
    if (!title)
        return;
    NovelData* data = CurrentNovelData();
    if (data != nullptr && data->CheckContentsExistByNIDandType(title->novelId, title->novelType))
        CheckNovelTitleItemUpdate(title, std::to_string(title->contentsCheckStamp));
    else
        PostContentRequest(title);
}

void NovelRequestManager::NovelCheckUpdatesInTitlesReceiveHandler(NovelTitlePtr title)
{
    if (!title)
        return;
    LogModule::LogDebug("NovelRequestManager: novel {0} of type {1} has changes; its contents are fetched again",
                        title->novelId, title->novelType);
    PostContentRequest(title);
}

MonoClass* NovelRequestManager::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.Novel", "NovelRequestManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<NovelRequestManager>()
        .Method<&NovelRequestManager::Awake>("Awake")
        .Method<&NovelRequestManager::OnDestroy>("OnDestroy");
}
} // namespace AppLogic::Novel
