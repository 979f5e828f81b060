// The names the novel reader and its service agree on: JSON members of requests and replies,
// the request headers, the element names of the local files, and the fixed file patterns.
// The simulated service includes this header too, so both sides can only change together.
// Stored files depend on these names: change none of them without a migration.
#pragma once

namespace AppLogic::Novel::Names
{
// ---- Reply envelope ----
inline constexpr const char* kErrorCode = "code";
inline constexpr const char* kMessage = "msg";
inline constexpr const char* kData = "data";

// ---- Title list (also the title elements of the titles file) ----
inline constexpr const char* kNovelId = "novelId";
inline constexpr const char* kName = "name";
inline constexpr const char* kCover = "cover";
inline constexpr const char* kInfoNumber = "infoNumber";
inline constexpr const char* kSerialState = "serialState";
inline constexpr const char* kSubtitle = "subtitle";
inline constexpr const char* kNovelType = "novelType";
inline constexpr const char* kUpdateStamp = "updateTime";
inline constexpr const char* kBadge = "badge";

// ---- Contents ----
inline constexpr const char* kVolumeName = "volumeName";
inline constexpr const char* kContentId = "contentId";
inline constexpr const char* kChapters = "chapters";
inline constexpr const char* kChapterId = "chapterId";

// ---- Chapter text ----
inline constexpr const char* kChapterName = "chapterName";
inline constexpr const char* kText = "text";
inline constexpr const char* kWordCount = "wordCount";
inline constexpr const char* kSerialNo = "serialNo";

// ---- Requests ----
inline constexpr const char* kClientHeader = "X-Novel-Client";
inline constexpr const char* kClientHeaderValue = "orvane-reader";
inline constexpr const char* kRequestHeader = "X-Novel-Request";
inline constexpr const char* kTitlesRequest = "novel.titles";
inline constexpr const char* kContentsRequest = "novel.contents.";
inline constexpr const char* kChangesRequest = "novel.changes.";
inline constexpr const char* kChapterRequest = "novel.chapter.";
inline constexpr const char* kEncoding = "utf-8";
// What the service reads as "no stamp known yet".
inline constexpr const char* kDefaultStamp = "0";
// The query of the signed address: account, stamp and signature, in that order.
inline constexpr const char* kAccountQuery = "account";
inline constexpr const char* kStampQuery = "stamp";
inline constexpr const char* kSignQuery = "sign";

// ---- Chapter text markers: the service marks paragraphs, the reader indents them ----
inline constexpr const char* kParagraphOpen = "<p>";
inline constexpr const char* kParagraphClose = "</p>";
inline constexpr const char* kParagraphPrefix = "\u3000\u3000";
inline constexpr const char* kParagraphEnd = "\n";

// ---- Local files ----
inline constexpr const char* kSep = "/";
inline constexpr const char* kRootFolder = "novel";
inline constexpr const char* kRootElement = "NovelData";
inline constexpr const char* kTitlesFile = "titles.xml";
inline constexpr const char* kContentsFile = "contents.xml";
inline constexpr const char* kTitleElement = "Title";
inline constexpr const char* kVolumeElement = "Volume";
inline constexpr const char* kHasLocal = "hasLocal";
inline constexpr const char* kContentsCheckStamp = "contentsCheckStamp";
inline constexpr const char* kHasUpdate = "hasUpdate";
inline constexpr const char* kIsNew = "isNew";
inline constexpr const char* kLastTitleStamp = "lastTitleUpdateStamp";
inline constexpr const char* kChapterKey = "chapterKey";
inline constexpr const char* kPageBeginIndex = "pageBeginIndex";
inline constexpr const char* kLastReadTicks = "lastReadTicks";
// Per account: <persistent>/<account><suffix>/, holding the settings and the progress files.
inline constexpr const char* kAccountFolderSuffix = "_novel";
inline constexpr const char* kProgressFilePrefix = "progress_";
inline constexpr const char* kProgressFileSuffix = ".xml";
inline constexpr const char* kChapterFileSuffix = ".txt";

// ---- Reading settings ----
inline constexpr const char* kSettingFile = "setting.xml";
inline constexpr const char* kSettingRoot = "NovelSetting";
inline constexpr const char* kSettingBrightness = "Brightness";
inline constexpr const char* kSettingTheme = "ThemeColor";
inline constexpr const char* kSettingFont = "FontColor";
inline constexpr const char* kSettingFontSize = "FontSize";
inline constexpr const char* kSettingWifiOnly = "WifiOnly";
inline constexpr char kColorSeparator = ',';
inline constexpr const char* kDefaultChannel = "1";

// ---- Configuration keys (the common table) ----
inline constexpr const char* kHostUrlKey = "NovelHostUrl";
inline constexpr const char* kHostUrlDebugKey = "NovelHostUrlDebug";
inline constexpr const char* kImgUrlKey = "NovelImgUrl";
inline constexpr const char* kImgUrlDebugKey = "NovelImgUrlDebug";
inline constexpr const char* kSignPrefixKey = "NovelSignPrefix";
inline constexpr const char* kAllowedHostsKey = "NovelAllowedHosts";
} // namespace AppLogic::Novel::Names
