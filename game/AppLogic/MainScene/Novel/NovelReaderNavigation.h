// The reader's walk through a novel's volumes and chapters, and the cuts of the names it shows.
// Volumes and chapters are taken in their stored order; the current volume is the first whose
// content id matches the position, the current chapter the first match in it. Volumes without
// chapters are stepped over in both directions.
#pragma once

#include "game/AppLogic/Novel/NovelModel.h"

#include <optional>
#include <string>

namespace AppLogic::MainScene::Novel
{
using AppLogic::Novel::NovelContentChapterListUnit;
using AppLogic::Novel::NovelContents;
using AppLogic::Novel::NovelProgressData;

// The chapter the position names; null when its volume or chapter is not in the contents.
const NovelContentChapterListUnit* GetNovelChapterInfo(const NovelContents* contents,
                                                       const NovelProgressData& progress);
// The chapter before and after the position's; null at the novel's ends, for a position that is
// not found, and past volumes that hold no chapter.
const NovelContentChapterListUnit* GetPrevChapter(const NovelContents* contents, const NovelProgressData& progress);
const NovelContentChapterListUnit* GetNextChapter(const NovelContents* contents, const NovelProgressData& progress);
// The position of a novel never read: the first volume's first chapter, page begin index 0
// (ids 0 where the contents hold no volume or the volume no chapter). Null without contents.
std::optional<NovelProgressData> DefaultProgress(const NovelContents* contents);

// A novel's name as the reader's title shows it: whole at 36 up to 14 characters; longer at 28,
// cut to 16 characters and the ellipsis when above 18.
struct ReaderTitleText
{
    std::string text;
    int fontSize = 36;
};
ReaderTitleText CutReaderTitle(const std::string& name);
// A chapter's name in the table of contents: at most 17 characters, 14 for a chapter with the
// badge; a longer one is cut to one less and the ellipsis.
std::string CutChapterRowName(const std::string& name, bool badged);

constexpr const char* kNameEllipsis = "...";
} // namespace AppLogic::MainScene::Novel
