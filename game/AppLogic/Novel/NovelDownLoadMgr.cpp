/*
 * Fetches the chapter texts of one novel that are not yet on disk. DownLoad records the title and
 * asks NovelRequestManager for a contents check; the contents event then leads to
 * NovelContentReceiveHandler, which copies the table and starts the StartDownLoad coroutine. That
 * walk requests one chapter, yields until NovelTextReceiveHandler clears m_WaitingText, and goes
 * on to the next. The event handlers and the coroutine share only member state, so m_Walk numbers
 * tell a suspended walk whether it is still the current one. DownLoadFinish closes a completed,
 * stopped or timed-out run.
 */
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/Global/BehaviourSingletons.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"

namespace AppLogic::Novel
{
NovelDownLoadMgr::NovelDownLoadMgr()
{
    // The first object keeps the slot; a second one neither takes it over here nor clears it when
    // destroyed.
    if (s_Instance == nullptr)
        s_Instance = this;
}

NovelDownLoadMgr::~NovelDownLoadMgr()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void NovelDownLoadMgr::Awake()
{
    MessageHelper::AddListener(
        MessageName::NovelContentRequested,
        MessageHandler<bool, uint32_t, uint16_t>::Bind<&NovelDownLoadMgr::NovelContentReceiveHandler>(this));
    MessageHelper::AddListener(
        MessageName::NovelContentAnswered,
        MessageHandler<bool, uint32_t, uint16_t>::Bind<&NovelDownLoadMgr::NovelTextReceiveHandler>(this));
}

void NovelDownLoadMgr::OnDestroy()
{
    // Must mirror Awake: the bound handlers hold this object, so one left registered would be
    // called on a destroyed component.
    MessageHelper::RemoveListener(
        MessageName::NovelContentRequested,
        MessageHandler<bool, uint32_t, uint16_t>::Bind<&NovelDownLoadMgr::NovelContentReceiveHandler>(this));
    MessageHelper::RemoveListener(
        MessageName::NovelContentAnswered,
        MessageHandler<bool, uint32_t, uint16_t>::Bind<&NovelDownLoadMgr::NovelTextReceiveHandler>(this));
    // Cleared here as well as in the destructor, so that GetInstance can make a new object once
    // this one is destroyed in the engine, even if the C++ object lives longer.
    if (s_Instance == this)
        s_Instance = nullptr;
}

NovelDownLoadMgr* NovelDownLoadMgr::GetInstance()
{
    if (s_Instance == nullptr)
        s_Instance = FindOrCreateKeptBehaviour<NovelDownLoadMgr>(kObjectName);
    return s_Instance;
}

bool NovelDownLoadMgr::IsTitle(uint32_t novelId, uint16_t novelType) const
{
    return m_Title && m_Title->novelId == novelId && m_Title->novelType == novelType;
}

bool NovelDownLoadMgr::DownLoad(const NovelTitlePtr& title)
{
    // Without a model no contents could ever come: nothing would end the download.
    if (!title || m_Downloading || CurrentNovelData() == nullptr)
        return false;
    // A new number makes any older suspended walk leave at its next check instead of counting into
    // this run.
    ++m_Walk;
    m_TotalChapters = 0;
    m_DoneChapters = 0;
    m_RunYields = 0;
    // Set together with m_Title before the request goes out, because NovelContentReceiveHandler
    // drops an event that finds no running download or another title.
    m_Downloading = true;
    m_Title = title;
    NovelRequestManager::GetInstance()->CheckContentsUpdate(title);
    return true;
}

float NovelDownLoadMgr::GetDoingPercent(uint32_t novelId, uint16_t novelType) const
{
    // The total stays 0 until the contents arrive, so this also guards the division. The result is
    // a fraction, not a percentage: 3 of 12 chapters gives 0.25. m_Title outlives the run, so the
    // last novel still reports its progress afterwards.
    if (!IsTitle(novelId, novelType) || m_TotalChapters == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_DoneChapters) / static_cast<double>(m_TotalChapters));
}

void NovelDownLoadMgr::StopDownLoad(uint32_t novelId, uint16_t novelType)
{
    if (!m_Downloading)
        return;
    // The walk ends at its next step and sends nothing more.
    ++m_Walk;
    DownLoadFinish(novelId, novelType);
}

void NovelDownLoadMgr::DownLoadFinish(uint32_t, uint16_t)
{
    // Both flags drop before the broadcast below, so a listener may start the next download from
    // inside the event.
    m_WaitingText = false;
    m_Downloading = false;
    if (!m_Title)
        return;
    // One chapter on disk is enough for hasLocal, while hasUpdate is cleared only by a full run.
    // With 7 of 10 chapters done, hasLocal becomes true and hasUpdate keeps its value. Both are
    // set before the title data is written, so the file carries them.
    if (m_DoneChapters > 0)
        m_Title->hasLocal = true;
    if (m_TotalChapters != 0 && m_DoneChapters >= m_TotalChapters)
        m_Title->hasUpdate = false;
    if (NovelData* data = CurrentNovelData())
        data->WriteTitleDataToFile();
    MessageHelper::Broadcast<uint32_t, uint16_t>(MessageName::NovelDownloadFinished, m_Title->novelId,
                                                 m_Title->novelType);
}

bool NovelDownLoadMgr::IsAllFileDownLoad(uint32_t novelId, uint16_t novelType) const
{
    // Checks the disk rather than the counters, so it works for a novel that is not being
    // downloaded. Unknown contents give false, a table without chapters gives true, and the first
    // absent file ends the search.
    NovelData* data = CurrentNovelData();
    const NovelContents* contents = data != nullptr ? data->GetContentsByNIDandType(novelId, novelType) : nullptr;
    if (contents == nullptr)
        return false;
    for (const std::shared_ptr<NovelContent>& volume : *contents)
        for (const NovelContentChapterListUnit& chapter : volume->chapters)
            if (!FileUtils::IsFileExist(data->GetNovelTextUrl(novelId, novelType, chapter.chapterKey)))
                return false;
    return true;
}

void NovelDownLoadMgr::NovelContentReceiveHandler(bool, uint32_t novelId, uint16_t novelType)
{
    if (!IsTitle(novelId, novelType))
        return;
    if (!m_Downloading)
        return;
    // Another screen's contents request for this novel while the walk runs changes nothing.
    if (IsWalking())
        return;
    // The event's ok flag is not looked at: whatever contents the model holds now are used, and
    // only their absence ends the run.
    NovelData* data = CurrentNovelData();
    const NovelContents* contents = data != nullptr ? data->GetContentsByNIDandType(novelId, novelType) : nullptr;
    if (contents == nullptr)
    {
        LogModule::Warn("NovelDownLoadMgr: novel {0} of type {1} has no contents; nothing is downloaded", novelId,
                        novelType);
        m_Downloading = false;
        return;
    }
    m_Contents = *contents;
    m_TotalChapters = 0;
    for (const std::shared_ptr<NovelContent>& volume : m_Contents)
        m_TotalChapters += static_cast<int32_t>(volume->chapters.size());
    m_DoneChapters = 0;
    // The walk gets m_Walk by value and later compares its copy with the member.
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(StartDownLoad(novelId, novelType, m_Walk));
}

void NovelDownLoadMgr::NovelTextReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType)
{
    // The event names the novel but no chapter, so the walk must keep just one chapter request
    // pending at a time.
    if (!IsTitle(novelId, novelType))
        return;
    m_WaitingText = false;
    m_LastTextOk = ok;
}

// Marks a walk live while its routine runs, and no longer live when the routine ends or is dropped.
struct NovelDownLoadMgr::Walking
{
    Walking(uint32_t& live, uint32_t id) : current(live), mine(id) { current = mine; }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;
    ~Walking()
    {
        // A dropped walk may be destroyed after its successor began. If walk 1 goes away while
        // walk 3 is live, 3 differs from 1 and the live number stays.
        if (current == mine)
            current = 0;
    }
    uint32_t& current;
    uint32_t mine;
};

System::Collections::EnumeratorRoutine NovelDownLoadMgr::StartDownLoad(uint32_t novelId, uint16_t novelType,
                                                                       uint32_t walk)
{
    const Walking walking(m_LiveWalk, walk);
    // Held in the coroutine frame, because a new download can replace m_Title and m_Contents while
    // this walk is suspended, which would invalidate the loops' iterators.
    const NovelTitlePtr title = m_Title;
    const NovelContents contents = m_Contents;
    bool run = false;
    int runCount = 0;
    for (const std::shared_ptr<NovelContent>& volume : contents)
    {
        for (const NovelContentChapterListUnit& chapter : volume->chapters)
        {
            // Fetched again for each chapter, since the model can go away or the walk be replaced
            // during a yield.
            NovelData* data = CurrentNovelData();
            if (data == nullptr || walk != m_Walk)
                co_return;
            const std::string path = data->GetNovelTextUrl(title->novelId, title->novelType, chapter.chapterKey);
            if (FileUtils::IsFileExist(path))
            {
                ++m_DoneChapters;
                // Counts consecutive chapters found on disk; a request resets the run, as waiting
                // for it already yields. With 250 in a row, the first 99 pass within one frame and
                // chapters 100 to 250 yield once each, 151 yields in all.
                runCount = run ? runCount + 1 : 1;
                run = true;
                if (runCount >= kRunBeforeYield)
                {
                    ++m_RunYields;
                    co_yield nullptr;
                }
                continue;
            }
            run = false;
            m_RequestTime = OrvaneEngine::Time::get_time();
            // Raised before the request: a reply delivered inside the call clears it and the wait
            // is skipped. Set afterwards, it would wait for a reply that had already come.
            m_WaitingText = true;
            NovelRequestManager::GetInstance()->RequestNovelTextData(title, volume->contentId, chapter.chapterId);
            while (m_WaitingText)
            {
                co_yield nullptr;
                if (walk != m_Walk || !m_Downloading)
                    co_return;
                if (OrvaneEngine::Time::get_time() - m_RequestTime > kChapterTimeout)
                {
                    LogModule::Warn("NovelDownLoadMgr: chapter {0} of novel {1} got no reply; the download ends",
                                    chapter.chapterId, title->novelId);
                    // Chapters counted so far are kept, and the finish event is still sent.
                    DownLoadFinish(novelId, novelType);
                    co_return;
                }
            }
            // Needed when the reply came during the request call: the loop body, with its own
            // check, never ran.
            if (walk != m_Walk)
                co_return;
            // A failed reply does not end the walk. The chapter just stays uncounted, which keeps
            // the total out of reach and so leaves hasUpdate as it was.
            if (m_LastTextOk)
                ++m_DoneChapters;
        }
    }
    if (walk == m_Walk)
        DownLoadFinish(novelId, novelType);
}

MonoClass* NovelDownLoadMgr::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.Novel", "NovelDownLoadMgr")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<NovelDownLoadMgr>()
        .Method<&NovelDownLoadMgr::Awake>("Awake")
        .Method<&NovelDownLoadMgr::OnDestroy>("OnDestroy");
}
} // namespace AppLogic::Novel
