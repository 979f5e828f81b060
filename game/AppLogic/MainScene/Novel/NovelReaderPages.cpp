/*
 * Keeps the reading position, the pages of its chapter and the page on screen, and moves between
 * them. Page turns change m_CurrentPage and pass over to the chapter steps at either end. A
 * chapter step writes new ids into m_Progress and calls ReflashText, which shows the text if it is
 * there or else starts a fetch that NovelTextReceived completes. GenCurrPageInfo reads the stored
 * position to choose the page, and ShowCurrProgressText writes the page's start back and saves it,
 * so layout has to come before showing. Turning does nothing until m_Ready is set.
 */
#include "game/AppLogic/MainScene/Novel/NovelReaderPages.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelReaderNavigation.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

namespace AppLogic::MainScene::Novel
{
using AppLogic::Novel::NovelContentChapterListUnit;
using AppLogic::Novel::NovelProgressData;

// ---- Layout and the page shown ----

const NovelContentChapterListUnit* NovelReaderPages::GetNovelChapterInfo() const
{
    return m_Progress ? Novel::GetNovelChapterInfo(Contents(), *m_Progress) : nullptr;
}

void NovelReaderPages::GenCurrPageInfo()
{
    // Reset before the early returns, so a chapter without text or a measure does not keep the
    // pages of the one before it.
    m_Pages.clear();
    m_CurrentPage = 0;
    m_ChapterLength = 0;
    m_HasTextBefore = false;
    const NovelContentChapterListUnit* chapter = GetNovelChapterInfo();
    if (chapter == nullptr)
        return;
    const std::string text =
        m_Hooks.chapterText ? m_Hooks.chapterText(*chapter).value_or(std::string()) : std::string();
    m_ChapterLength = static_cast<int32_t>(std::min<size_t>(UTF16UnitCount(text), INT32_MAX));
    if (text.empty() || !m_Hooks.fits)
        return;
    // The last valid index is one below the length: in a text of 500 units a stored 499 stands,
    // while 500 restarts the chapter at 0.
    if (m_Progress->pageBeginIndex >= static_cast<uint32_t>(m_ChapterLength))
        m_Progress->pageBeginIndex = 0;
    ChapterLayout layout =
        LayoutChapterPages(std::string_view(text), m_Progress->pageBeginIndex, m_Hooks.fits, m_Hooks.guess);
    m_Pages = std::move(layout.pages);
    m_CurrentPage = layout.currentPage;
    m_HasTextBefore = layout.hasTextBefore;
}

int32_t NovelReaderPages::GetBeginIndexByPageIndex(int32_t index) const
{
    // An index outside the pages gives 0, so showing an empty page list stores the chapter's
    // start.
    return index >= 0 && index < static_cast<int32_t>(m_Pages.size()) ? m_Pages[index].beginIndex : 0;
}

void NovelReaderPages::ShowCurrProgressText()
{
    m_PageText.clear();
    if (m_CurrentPage >= 0 && m_CurrentPage < static_cast<int32_t>(m_Pages.size()))
        m_PageText = m_Pages[m_CurrentPage].text;
    if (!m_Progress)
        return;
    // The position takes the shown page's start before the save hook runs, so what is saved
    // matches the screen.
    m_Progress->pageBeginIndex = static_cast<uint32_t>(GetBeginIndexByPageIndex(m_CurrentPage));
    if (m_Hooks.saveProgress)
        m_Hooks.saveProgress(*m_Progress);
    // The percentage measures where the page begins: a page starting at 900 of 1000 units reads
    // 90, even if it is the last.
    m_Percent = m_ChapterLength > 0
                    ? static_cast<double>(m_Progress->pageBeginIndex) / static_cast<double>(m_ChapterLength) * 100.0
                    : 0.0;
    const NovelContentChapterListUnit* chapter = GetNovelChapterInfo();
    m_ProgressText = ZQ::Format(ZQ::GET_STR(kProgressText),
                                {chapter ? chapter->contentId : 0u, chapter ? chapter->chapterId : 0u, m_Percent});
}

void NovelReaderPages::SetDefaultProgress()
{
    // Fills in a missing position only; one already held is kept.
    if (!m_Progress)
        m_Progress = DefaultProgress(Contents());
}

void NovelReaderPages::BackUpPgInfo()
{
    // Has to run before the ids are overwritten, because ReflashText returns to this copy when the
    // new chapter's text is absent and the reader is offline.
    if (m_Progress)
        m_BackupProgress = m_Progress;
}

// ---- Turning ----

bool NovelReaderPages::PrevPage()
{
    if (!m_Ready)
        return true;
    // Turning back from the first page opens the previous chapter at its last page; the result is
    // false only when no such chapter is found.
    if (m_CurrentPage <= 0)
        return PrevChapter(true);
    --m_CurrentPage;
    ShowCurrProgressText();
    return true;
}

bool NovelReaderPages::NextPage()
{
    if (!m_Ready)
        return true;
    // Page 0 of a layout around a later position repeats text: lay the chapter out from its
    // start (page 0's begin index is the stored one now) before going on.
    if (m_CurrentPage == 0 && m_HasTextBefore)
        GenCurrPageInfo();
    // Tested after the possible relayout, which replaces the page list and can change its size.
    if (m_CurrentPage + 1 >= static_cast<int32_t>(m_Pages.size()))
        return NextChapter();
    ++m_CurrentPage;
    ShowCurrProgressText();
    return true;
}

bool NovelReaderPages::PrevChapter(bool toLastPage)
{
    if (!m_Ready)
        return true;
    const NovelContentChapterListUnit* chapter = m_Progress ? GetPrevChapter(Contents(), *m_Progress) : nullptr;
    if (chapter == nullptr)
        return false;
    BackUpPgInfo();
    // The neighbour may lie in another volume, so both ids are written.
    m_Progress->contentId = chapter->contentId;
    m_Progress->chapterId = chapter->chapterId;
    m_Progress->pageBeginIndex = 0;
    // Laid out here from index 0 to learn which page is last. ReflashText is then told not to lay
    // out again, since that would put m_CurrentPage back on the page at index 0.
    GenCurrPageInfo();
    m_CurrentPage = toLastPage && !m_Pages.empty() ? static_cast<int32_t>(m_Pages.size()) - 1 : 0;
    ReflashText(false);
    return true;
}

bool NovelReaderPages::NextChapter()
{
    if (!m_Ready)
        return true;
    const NovelContentChapterListUnit* chapter = m_Progress ? GetNextChapter(Contents(), *m_Progress) : nullptr;
    if (chapter == nullptr)
        return false;
    BackUpPgInfo();
    m_Progress->contentId = chapter->contentId;
    m_Progress->chapterId = chapter->chapterId;
    m_Progress->pageBeginIndex = 0;
    m_CurrentPage = 0;
    ReflashText(true);
    return true;
}

void NovelReaderPages::LoadChapter(uint32_t contentId, uint32_t chapterId)
{
    // Choosing the chapter already being read does nothing, so the reader's page in it is kept.
    if (!m_Progress || (m_Progress->contentId == contentId && m_Progress->chapterId == chapterId))
        return;
    BackUpPgInfo();
    m_Progress->contentId = contentId;
    m_Progress->chapterId = chapterId;
    m_Progress->pageBeginIndex = 0;
    m_CurrentPage = 0;
    ReflashText(true);
}

void NovelReaderPages::BtnPrevPageClick()
{
    // PrevPage also returns true while not ready, so an early click brings no tip.
    if (!PrevPage() && m_Hooks.tip)
        m_Hooks.tip(kFirstChapterTip);
}

void NovelReaderPages::BtnNextPageClick()
{
    if (!NextPage() && m_SerialState)
        m_EndNotice = Complete() ? "end" : "more";
}

void NovelReaderPages::BtnPrevChapterClick()
{
    if (!PrevChapter(false) && m_Hooks.tip)
        m_Hooks.tip(kNoPrevChapterTip);
}

void NovelReaderPages::BtnNextChapterClick()
{
    if (!NextChapter() && m_SerialState && m_Hooks.tip)
        m_Hooks.tip(Complete() ? kEndTip : kMoreToComeTip);
}

// ---- Showing the chapter ----

void NovelReaderPages::ReflashInfoFromLocal()
{
    if (Contents() == nullptr)
        return;
    m_Ready = true;
    // The default position must exist before ReflashText, which finds the chapter through it.
    SetDefaultProgress();
    ReflashText(true);
}

void NovelReaderPages::ReflashText(bool relayout)
{
    if (m_Hooks.markRead)
        m_Hooks.markRead();
    const NovelContentChapterListUnit* chapter = GetNovelChapterInfo();
    if (chapter == nullptr)
    {
        m_ProgressText.clear();
        return;
    }
    // Presence is tested, not content: an empty stored text counts as there and shows a blank
    // page, and only a missing one leads on to the fetch.
    if (m_Hooks.chapterText && m_Hooks.chapterText(*chapter))
    {
        if (relayout)
            GenCurrPageInfo();
        ShowCurrProgressText();
        if (m_Hooks.showMenu)
            m_Hooks.showMenu(false);
        return;
    }
    // One request at a time. When the reply succeeds, NovelTextReceived calls back here and reads
    // the position afresh, so a chapter chosen in the meantime is then shown or fetched.
    if (m_ContentsPending || m_TextPending)
        return;
    if (m_Hooks.online && !m_Hooks.online())
    {
        if (m_Hooks.tip)
            m_Hooks.tip(kOfflineTip);
        // The page list and the page on screen stay; only the position goes back.
        if (m_BackupProgress)
        {
            m_Progress->contentId = m_BackupProgress->contentId;
            m_Progress->chapterId = m_BackupProgress->chapterId;
            m_Progress->pageBeginIndex = m_BackupProgress->pageBeginIndex;
        }
        return;
    }
    // The question is put only if both hooks are set and it is required; otherwise the fetch
    // starts at once. The callback holds this object's pointer, so the object must still exist
    // when the answer comes.
    if (m_Hooks.mustAskWifi && m_Hooks.mustAskWifi() && m_Hooks.askWifi)
        m_Hooks.askWifi([this](bool ok) { NetSetingMsgBoxHandler(ok); });
    else
        NetSetingMsgBoxHandler(true);
}

void NovelReaderPages::NetSetingMsgBoxHandler(bool ok)
{
    if (!ok || !m_Progress)
        return;
    // Set before the fetch hook is called, so a reply delivered inside that call still counts as
    // asked for.
    m_TextPending = true;
    if (m_Hooks.showMenu)
        m_Hooks.showMenu(true);
    if (m_Hooks.showWait)
        m_Hooks.showWait(kFetchWaitText);
    if (m_Hooks.fetchText)
        m_Hooks.fetchText(m_Progress->contentId, m_Progress->chapterId);
}

void NovelReaderPages::NovelTextReceived(bool ok)
{
    const bool asked = m_TextPending;
    // Cleared before ReflashText, which would otherwise stop at its pending check when the current
    // chapter's text is still absent. The earlier value is kept in asked for the failure branch.
    m_TextPending = false;
    if (ok)
    {
        ReflashText(true);
        return;
    }
    // The chapter this page asked for did not come (a stall, a dropped connection, a reply that
    // is no chapter): the page says so instead of staying blank.
    if (asked)
    {
        m_PageText = m_Hooks.text ? m_Hooks.text(kChapterFailedText) : std::string();
        m_EndNotice.clear();
    }
}
} // namespace AppLogic::MainScene::Novel
