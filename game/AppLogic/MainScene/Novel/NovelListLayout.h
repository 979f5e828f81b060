// The novel list's grid and covers: the catalogue cut into rows of two covers (rows of 480,
// cells of 360) or, above eight titles, three (rows of 360, cells of 250), and where a cover is
// kept and fetched. A cover file name from the service names a file in the cover folder only
// when it is plain (letters, digits, '.', '_' and '-', no ".."); any other name gets no path and
// no address, so the default cover shows and nothing is fetched or written.
#pragma once

#include "game/AppLogic/Novel/NovelModel.h"

#include <string>
#include <vector>

namespace AppLogic::MainScene::Novel
{
struct NovelGrid
{
    bool wideGrid = false;
    int perRow = 2;
    float rowHeight = 480.0f;
    float cellSize = 360.0f;
    int progressFontSize = 24;
    // The titles in catalogue order, a new row at every multiple of perRow.
    std::vector<std::vector<AppLogic::Novel::NovelTitlePtr>> rows;
};

NovelGrid BuildNovelGrid(const std::vector<AppLogic::Novel::NovelTitlePtr>& titles);
// The places of a row: its titles, then empty places (null) up to perRow.
std::vector<AppLogic::Novel::NovelTitlePtr> RowPlaces(const NovelGrid& grid, size_t row);

bool IsSafeCoverFile(const std::string& coverFile);
// Empty for a cover file name that is not safe.
std::string NovelCoverPath(const std::string& persistentDataPath, const std::string& coverFile);
std::string NovelCoverUrl(const std::string& imageUrl, const std::string& coverFile);
// The download button: only for a title with new chapters that is not downloading.
bool ShowDownloadButton(const AppLogic::Novel::NovelTitle& title, bool downloading);
// "NN%" of a fill amount in [0, 1], the whole percent cut down; anything else clamped.
std::string DownloadPercentText(float fill);

// A cover fetch's stall rule, the novel service's: the frame time without new bytes counts up
// and restarts whenever more arrived; at kCoverStallSeconds the fetch is given up.
inline constexpr float kCoverStallSeconds = 10.0f;
class CoverStallTimer
{
public:
    // One frame of a fetch that has received this many bytes in all: whether it stalled.
    bool Stalled(size_t received, float frameSeconds);

private:
    float m_Waited = 0.0f;
    size_t m_Highest = 0;
};

inline constexpr const char* kCoverFolder = "NovelCache";
inline constexpr const char* kCoverSubFolder = "Covers";
} // namespace AppLogic::MainScene::Novel
