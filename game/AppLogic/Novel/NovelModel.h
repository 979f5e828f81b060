// The records of the novel reader's model: catalogue entries, volumes, chapters, reading
// positions and the payload of a chapter text. A novel is known by its id and type together.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppLogic::Novel
{
struct NovelTitle
{
    std::string name;
    std::string coverFile;
    std::string subtitle;
    uint32_t novelId = 0;
    uint32_t infoNumber = 0;
    // 2 and 3: the novel is complete.
    uint16_t serialState = 0;
    uint16_t novelType = 0;
    uint16_t badge = 0;
    uint32_t updateStamp = 0;
    // Clock ticks of the last reading; 0 for never read.
    int64_t lastReadTicks = 0;
    bool hasLocal = false;
    bool hasUpdate = true;
    bool isNew = true;
    // UTC seconds at which the last contents request ended; 0 for never.
    uint32_t contentsCheckStamp = 0;
};
// Screens keep references to stored titles: a refresh changes a title in place.
using NovelTitlePtr = std::shared_ptr<NovelTitle>;

struct NovelContentChapterListUnit
{
    std::string name;
    // The chapter text's file name.
    std::string chapterKey;
    uint32_t contentId = 0;
    uint16_t badge = 0;
    uint32_t chapterId = 0;
};

struct NovelContent
{
    std::string name;
    std::vector<NovelContentChapterListUnit> chapters;
    uint32_t contentId = 0;
};
using NovelContents = std::vector<std::shared_ptr<NovelContent>>;

struct NovelProgressData
{
    uint32_t contentId = 0;
    uint32_t chapterId = 0;
    // The first character of the page last shown, within the chapter text.
    uint32_t pageBeginIndex = 0;
    int64_t lastReadTicks = 0;
};

struct ApplyNovelChangesResponseData
{
    std::string chapterName;
    std::string text;
    uint32_t wordCount = 0;
    uint32_t serialNo = 0;
    uint16_t novelType = 0;
};

// What a request keeps for its reply: the title it is about and the ids as decimal text.
struct NovelRequestContext
{
    NovelTitlePtr title;
    std::map<std::string, std::string> values;
};

// The request kinds, the keys of the reply texts.
enum class NovelRequestKind : uint32_t
{
    TitleList = 0,
    Contents = 1,
    ContentsChanges = 2,
    ChapterText = 3,
};
} // namespace AppLogic::Novel
