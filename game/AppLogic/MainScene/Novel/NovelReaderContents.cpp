/*
 * Turns a novel's volumes and chapters into the shared row objects of a collapsible list and keeps
 * those rows in step with the reading position. MakeContentRows copies names and ids into new
 * rows. ReflashContentRows then rewrites only the collapsed, height and current fields in place,
 * so it can run again whenever the position moves. Labels are built from a row on demand and
 * follow the current flag of the latest refresh.
 */
#include "game/AppLogic/MainScene/Novel/NovelReaderContents.h"

#include "game/AppLogic/MainScene/Novel/NovelReaderNavigation.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

namespace AppLogic::MainScene::Novel
{
NovelReadContentRows MakeContentRows(const AppLogic::Novel::NovelContents& contents, uint32_t novelId,
                                     uint16_t novelType)
{
    NovelReadContentRows rows;
    rows.reserve(contents.size());
    for (const std::shared_ptr<AppLogic::Novel::NovelContent>& volume : contents)
    {
        // A null volume yields no row, so a row's index can be lower than its volume's index in
        // the contents.
        if (volume == nullptr)
            continue;
        auto row = std::make_shared<NovelReadContentUIData>();
        row->title = volume->name;
        row->name = volume->name;
        row->contentId = volume->contentId;
        for (const AppLogic::Novel::NovelContentChapterListUnit& chapter : volume->chapters)
        {
            auto chapterRow = std::make_shared<NovelReadChapterUIData>();
            chapterRow->name = chapter.name;
            chapterRow->chapterKey = chapter.chapterKey;
            chapterRow->novelId = novelId;
            chapterRow->novelType = novelType;
            chapterRow->contentId = volume->contentId;
            chapterRow->badge = chapter.badge;
            chapterRow->chapterId = chapter.chapterId;
            row->chapters.push_back(std::move(chapterRow));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void ReflashContentRows(NovelReadContentRows& rows, const std::optional<AppLogic::Novel::NovelProgressData>& progress,
                        std::optional<float> volumeHeight, std::optional<float> chapterHeight)
{
    for (const std::shared_ptr<NovelReadContentUIData>& row : rows)
    {
        // Without a progress every row collapses. An expanded row therefore implies that progress
        // holds a value, which the chapter loop below relies on.
        row->collapsed = !progress || row->contentId != progress->contentId;
        if (volumeHeight && chapterHeight)
        {
            // With heights 60 and 40, a volume of three chapters is 60 high collapsed and 60 + 3 *
            // 40 = 180 expanded.
            row->height = *volumeHeight;
            if (!row->collapsed && !row->chapters.empty())
                row->height += *chapterHeight * static_cast<float>(row->chapters.size());
        }
        for (const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& item : row->chapters)
            if (auto* chapter = dynamic_cast<NovelReadChapterUIData*>(item.get()))
                chapter->current = !row->collapsed && chapter->chapterId == progress->chapterId;
    }
}

std::string ChapterRowLabel(const NovelReadChapterUIData& row, const std::string& fontColour)
{
    const bool badged = row.badge == 1;
    // The name is cut before the suffix is joined, so the suffix is never shortened.
    const std::string name = CutChapterRowName(row.name, badged);
    const std::string suffix = badged ? ZQ::GET_STR(kNewChapterSuffix) : std::string();
    // The two texts take different arguments: the current row's starts with the name, the other
    // with the colour.
    if (row.current)
        return ZQ::Format(ZQ::GET_STR(kCurrentChapterRowText), {name, suffix});
    return ZQ::Format(ZQ::GET_STR(kChapterRowText), {fontColour, name, suffix});
}
} // namespace AppLogic::MainScene::Novel
