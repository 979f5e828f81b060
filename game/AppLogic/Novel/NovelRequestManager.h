// The novel service's four requests, signed and addressed, each run as a coroutine on this
// behaviour; their replies reach the screens as events 83 to 86 through NovelData's dispatcher.
//
// An address carries the account and a signature, so a request is sent only over https to a
// host of the common table's allow-list; any other address sends nothing, logs one warning
// naming the host and ends the request as failed, so its listeners carry on. Logs show the
// scheme, host and path of an address, never the account, stamp, prefix or signature.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/Novel/NovelData.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace AppLogic::Novel
{
class NovelRequestManager : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "NovelRequestManager";

    // The one manager: the known one, else one found in the scene, else a new kept object.
    static NovelRequestManager* GetInstance();
    static NovelRequestManager* InstanceIfExists() { return s_Instance; }
    NovelRequestManager();
    ~NovelRequestManager() override;
    void Awake();
    void OnDestroy();

    // The common table's addresses (debug keys in debug mode), looked up until one is found.
    const std::string& NovelHostUrl();
    const std::string& NovelImgUrl();

    void PostTitlesRequest();
    void PostContentRequest(const NovelTitlePtr& title);
    void CheckNovelTitleItemUpdate(const NovelTitlePtr& title, const std::string& since);
    void RequestNovelTextData(const NovelTitlePtr& title, uint32_t contentId, uint32_t chapterId);
    // A changes check when the novel's contents are stored, else a contents request.
    void CheckContentsUpdate(const NovelTitlePtr& title);
    void NovelCheckUpdatesInTitlesReceiveHandler(NovelTitlePtr title);

    // The signed address: the host pattern's {0}, {1}, {2} filled with the account (escaped),
    // the stamp and MD5(prefix + account + stamp).
    static std::string SignedUrl(const std::string& pattern, const std::string& account, const std::string& stamp,
                                 const std::string& prefix);
    // Whether an address may carry a signature: https to an allowed host. host receives the
    // address's host (for the warning). The allowed hosts are the common configuration's text
    // under listKey (the novel service's list unless another is named).
    static bool IsAllowedAddress(const std::string& url, std::string& host, const char* listKey = nullptr);

    static MonoClass* Register(MonoImage* image);

private:
    void Send(NovelRequestKind kind, const std::string& requestName, NovelData::Body body, NovelRequestContext context);

    std::string m_HostUrl;
    std::string m_ImageUrl;
    static inline NovelRequestManager* s_Instance = nullptr;
};

// The model the requests fill: the application manager's, unless a test gives its own.
NovelData* CurrentNovelData();
void SetNovelDataForTests(NovelData* data);
} // namespace AppLogic::Novel
