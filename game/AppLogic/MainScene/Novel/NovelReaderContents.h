// The reader's table of contents as list rows: a collapsible row per volume holding its chapter
// rows; the volume being read is the one row expanded and its chapter the current one.
#pragma once

#include "game/AppLogic/Novel/NovelModel.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AppLogic::MainScene::Novel
{
struct NovelReadChapterUIData : VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData
{
    std::string name;
    std::string chapterKey;
    uint32_t novelId = 0;
    uint16_t novelType = 0;
    uint32_t contentId = 0;
    uint16_t badge = 0;
    uint32_t chapterId = 0;
    bool current = false;
};

// The collapsible cell's item data (display text, collapsed, height) with the volume's own.
struct NovelReadContentUIData : VqGUI::GUICtrl::CtrlCollapsableCellItem::ItemData
{
    std::string name;
    VqGUI::GUICtrl::CtrlCollapsableCellItem::SubItems chapters;
    uint32_t contentId = 0;
};
using NovelReadContentRows = std::vector<std::shared_ptr<NovelReadContentUIData>>;

// One row per volume in order, each with its chapter rows in order.
NovelReadContentRows MakeContentRows(const AppLogic::Novel::NovelContents& contents, uint32_t novelId,
                                     uint16_t novelType);

// Collapses every volume but the one being read and marks its current chapter; a row is as
// high as the volume row collapsed, plus a chapter row's height per chapter when expanded.
// Without both heights (the row templates missing) the heights stay.
void ReflashContentRows(NovelReadContentRows& rows, const std::optional<AppLogic::Novel::NovelProgressData>& progress,
                        std::optional<float> volumeHeight, std::optional<float> chapterHeight);

// A chapter row's label: its name cut for the row (with the new-chapter suffix for a badged
// chapter), in the current chapter's colour or else in the reader's font colour.
std::string ChapterRowLabel(const NovelReadChapterUIData& row, const std::string& fontColour);

// Height of a contents row the list asks for that it does not hold.
constexpr float kContentsRowFallbackHeight = 40.0f;
constexpr int kChapterRowText = 10290;
constexpr int kCurrentChapterRowText = 10291;
constexpr int kNewChapterSuffix = 10292;
} // namespace AppLogic::MainScene::Novel
