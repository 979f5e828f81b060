// The reader's reading engine: the current chapter laid out into pages around the stored
// position, the page shown and its position text, page and chapter turning, and the fetch of a
// chapter text that is not on the device. The reader dialog owns one and gives it the device and
// the screen through Hooks; what the engine keeps is the reading state both share.
#pragma once

#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/AppLogic/Novel/NovelModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AppLogic::MainScene::Novel
{
class NovelReaderPages
{
public:
    struct Hooks
    {
        // The novel's volumes; null while they are not known.
        std::function<AppLogic::Novel::NovelContents*()> contents;
        // A chapter's stored text; nullopt when it is not on the device.
        std::function<std::optional<std::string>(const AppLogic::Novel::NovelContentChapterListUnit&)> chapterText;
        // Writes the position (and stamps the reading time).
        std::function<void(AppLogic::Novel::NovelProgressData&)> saveProgress;
        // Marks the novel read on the device (hasLocal set, isNew cleared).
        std::function<void()> markRead;
        std::function<bool()> online;
        // On mobile data with Wi-Fi-only downloads on: the question must be asked first.
        std::function<bool()> mustAskWifi;
        // Shows the Wi-Fi question; the answer is true for OK.
        std::function<void(std::function<void(bool)>)> askWifi;
        // Starts the fetch of the position's chapter text.
        std::function<void(uint32_t contentId, uint32_t chapterId)> fetchText;
        std::function<void(int textId)> tip;
        // A text of the string table (the page's message when a chapter cannot be fetched).
        std::function<std::string(int textId)> text;
        std::function<void(int textId)> showWait;
        std::function<void(bool shown)> showMenu;
        // The page's fit in the text area.
        PageFits fits;
        // A guess of each page's end, which the fit checks (optional: it spares measurements).
        PageEndGuess guess;
    };

    explicit NovelReaderPages(Hooks hooks) : m_Hooks(std::move(hooks)) {}

    // ---- Layout and the page shown ----
    void GenCurrPageInfo();
    void ShowCurrProgressText();
    int32_t GetBeginIndexByPageIndex(int32_t index) const;
    const AppLogic::Novel::NovelContentChapterListUnit* GetNovelChapterInfo() const;
    void SetDefaultProgress();
    void BackUpPgInfo();

    // ---- Turning ----
    bool PrevPage();
    bool NextPage();
    bool PrevChapter(bool toLastPage);
    bool NextChapter();
    void LoadChapter(uint32_t contentId, uint32_t chapterId);
    void BtnPrevPageClick();
    void BtnNextPageClick();
    void BtnPrevChapterClick();
    void BtnNextChapterClick();

    // ---- Showing the chapter ----
    void ReflashInfoFromLocal();
    void ReflashText(bool relayout);
    void NetSetingMsgBoxHandler(bool ok);
    // A chapter-text reply for this novel.
    void NovelTextReceived(bool ok);

    // ---- The shared state ----
    void SetTitleSerialState(std::optional<uint16_t> state) { m_SerialState = state; }
    void SetProgress(std::optional<AppLogic::Novel::NovelProgressData> progress) { m_Progress = progress; }
    const std::optional<AppLogic::Novel::NovelProgressData>& Progress() const { return m_Progress; }
    const std::vector<ChapterPageInfo>& Pages() const { return m_Pages; }
    int32_t CurrentPage() const { return m_CurrentPage; }
    int32_t ChapterLength() const { return m_ChapterLength; }
    bool HasTextBefore() const { return m_HasTextBefore; }
    bool Ready() const { return m_Ready; }
    void SetReady(bool ready) { m_Ready = ready; }
    bool TextPending() const { return m_TextPending; }
    void SetTextPending(bool pending) { m_TextPending = pending; }
    bool ContentsPending() const { return m_ContentsPending; }
    void SetContentsPending(bool pending) { m_ContentsPending = pending; }
    // What the page and progress widgets show, and which end notice is up (none, "end", "more").
    const std::string& PageText() const { return m_PageText; }
    const std::string& ProgressText() const { return m_ProgressText; }
    const std::string& EndNotice() const { return m_EndNotice; }
    // The percent of the page shown (its first character's place in the chapter).
    double Percent() const { return m_Percent; }

    static constexpr int kFirstChapterTip = 10288;
    static constexpr int kNoPrevChapterTip = 10289;
    static constexpr int kMoreToComeTip = 10293;
    static constexpr int kEndTip = 10294;
    static constexpr int kOfflineTip = 10298;
    static constexpr int kFetchWaitText = 10299;
    static constexpr int kProgressText = 10324;
    static constexpr int kChapterFailedText = 10333;

private:
    AppLogic::Novel::NovelContents* Contents() const { return m_Hooks.contents ? m_Hooks.contents() : nullptr; }
    bool Complete() const { return m_SerialState && (*m_SerialState == 2 || *m_SerialState == 3); }

    Hooks m_Hooks;
    std::optional<AppLogic::Novel::NovelProgressData> m_Progress;
    std::optional<AppLogic::Novel::NovelProgressData> m_BackupProgress;
    std::optional<uint16_t> m_SerialState;
    std::vector<ChapterPageInfo> m_Pages;
    std::string m_PageText;
    std::string m_ProgressText;
    std::string m_EndNotice;
    double m_Percent = 0.0;
    int32_t m_CurrentPage = 0;
    int32_t m_ChapterLength = 0;
    bool m_HasTextBefore = false;
    bool m_Ready = false;
    bool m_TextPending = false;
    bool m_ContentsPending = false;
};
} // namespace AppLogic::MainScene::Novel
