// Downloads every chapter text of one novel for offline reading: makes sure the table of
// contents is current, then walks the volumes and requests each missing chapter, one at a time.
// Only one novel downloads at a time; event 90 tells the list when a download ended.
//
// A stop ends the download at once: the walk sends no further request, the pending chapter is
// not counted, and event 90 comes once.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/AppLogic/Novel/NovelModel.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace AppLogic::Novel
{
class NovelDownLoadMgr : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "NovelDownLoadMgr";
    // Chapters found on disk in a row after which the walk lets a frame pass after each.
    static constexpr int kRunBeforeYield = 100;
    // Seconds of engine time a chapter reply may take before the download ends.
    static constexpr float kChapterTimeout = 10.0f;

    static NovelDownLoadMgr* GetInstance();
    static NovelDownLoadMgr* InstanceIfExists() { return s_Instance; }
    NovelDownLoadMgr();
    ~NovelDownLoadMgr() override;
    void Awake();
    void OnDestroy();

    // False for no title, while a download runs, and without a novel model.
    bool DownLoad(const NovelTitlePtr& title);
    bool IsDowning() const { return m_Downloading; }
    bool IsDowning(uint32_t novelId, uint16_t novelType) const { return m_Downloading && IsTitle(novelId, novelType); }
    float GetDoingPercent(uint32_t novelId, uint16_t novelType) const;
    void StopDownLoad(uint32_t novelId, uint16_t novelType);
    void DownLoadFinish(uint32_t novelId, uint16_t novelType);
    bool IsAllFileDownLoad(uint32_t novelId, uint16_t novelType) const;

    void NovelContentReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType);
    void NovelTextReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType);

    // State the tests read.
    int32_t TotalChapters() const { return m_TotalChapters; }
    int32_t DoneChapters() const { return m_DoneChapters; }
    bool IsWalking() const { return m_LiveWalk != 0 && m_LiveWalk == m_Walk; }
    // Frames the walk let pass after chapters found on disk.
    int RunYields() const { return m_RunYields; }

    static MonoClass* Register(MonoImage* image);

private:
    // Of namespace scope, not local to StartDownLoad: a routine's frame holds it.
    struct Walking;
    bool IsTitle(uint32_t novelId, uint16_t novelType) const;
    System::Collections::EnumeratorRoutine StartDownLoad(uint32_t novelId, uint16_t novelType, uint32_t walk);

    NovelTitlePtr m_Title;
    NovelContents m_Contents;
    bool m_Downloading = false;
    int32_t m_TotalChapters = 0;
    int32_t m_DoneChapters = 0;
    float m_RequestTime = 0.0f;
    bool m_WaitingText = false;
    bool m_LastTextOk = false;
    // Each walk keeps the number it started with; a stop or a new download changes it.
    uint32_t m_Walk = 0;
    // The number of the walk that runs, 0 for none.
    uint32_t m_LiveWalk = 0;
    int m_RunYields = 0;
    static inline NovelDownLoadMgr* s_Instance = nullptr;
};
} // namespace AppLogic::Novel
