#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"

#include "game/Global/LogModule.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace AppLogic::MainScene::Novel
{
using AppLogic::Novel::NovelTitlePtr;

NovelGrid BuildNovelGrid(const std::vector<NovelTitlePtr>& titles)
{
    NovelGrid grid;
    grid.wideGrid = titles.size() > 8;
    grid.perRow = grid.wideGrid ? 3 : 2;
    grid.rowHeight = grid.wideGrid ? 360.0f : 480.0f;
    grid.cellSize = grid.wideGrid ? 250.0f : 360.0f;
    grid.progressFontSize = grid.wideGrid ? 32 : 24;
    for (size_t i = 0; i < titles.size(); ++i)
    {
        if (i % static_cast<size_t>(grid.perRow) == 0)
            grid.rows.emplace_back();
        grid.rows.back().push_back(titles[i]);
    }
    return grid;
}

std::vector<NovelTitlePtr> RowPlaces(const NovelGrid& grid, size_t row)
{
    std::vector<NovelTitlePtr> places = row < grid.rows.size() ? grid.rows[row] : std::vector<NovelTitlePtr>();
    places.resize(std::max(places.size(), static_cast<size_t>(grid.perRow)));
    return places;
}

bool IsSafeCoverFile(const std::string& coverFile)
{
    if (coverFile.empty() || coverFile.find("..") != std::string::npos)
        return false;
    return std::all_of(coverFile.begin(), coverFile.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-'; });
}

std::string NovelCoverPath(const std::string& persistentDataPath, const std::string& coverFile)
{
    if (!IsSafeCoverFile(coverFile))
    {
        LogModule::Warn("GUINovelItemCellView: a cover file name that is not plain is not used");
        return {};
    }
    return persistentDataPath + "/" + kCoverFolder + "/" + kCoverSubFolder + "/" + coverFile;
}

std::string NovelCoverUrl(const std::string& imageUrl, const std::string& coverFile)
{
    return IsSafeCoverFile(coverFile) && !imageUrl.empty() ? imageUrl + coverFile : std::string();
}

bool ShowDownloadButton(const AppLogic::Novel::NovelTitle& title, bool downloading)
{
    return !downloading && title.hasUpdate;
}

std::string DownloadPercentText(float fill)
{
    if (!std::isfinite(fill))
        fill = 0.0f;
    fill = std::clamp(fill, 0.0f, 1.0f);
    return std::to_string(static_cast<int>(fill * 100.0f)) + "%";
}
bool CoverStallTimer::Stalled(size_t received, float frameSeconds)
{
    if (m_Waited >= kCoverStallSeconds)
        return true;
    if (received > m_Highest)
    {
        m_Highest = received;
        m_Waited = 0.0f;
    }
    // A frame time that is no number or negative counts as none.
    else if (std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        m_Waited += frameSeconds;
    return false;
}
} // namespace AppLogic::MainScene::Novel
