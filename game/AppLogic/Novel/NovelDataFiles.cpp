// The model's files: the titles file, each novel's contents file, the chapter texts and the
// per-account progress files.
#include "game/AppLogic/Novel/NovelData.h"

#include "game/AppLogic/Novel/NovelFiles.h"
#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Base/DateTimeValue.h"
#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/XMLParse/XMLTag.h"

#include <filesystem>

namespace AppLogic::Novel
{
namespace
{
using XMLParse::XMLTag;

// An absent child reads as empty text here, whereas ReadText leaves the target as it was.
std::string Text(const XMLTag& tag, const char* name)
{
    return Files::ChildText(tag, name).value_or(std::string());
}

// An absent child leaves the value untouched, so a file that lacks an element still loads and the
// field keeps its default. The parser passed in must return the field's own type, such as ParseU16
// for a 16-bit field.
template<class T>
void ReadNumber(const XMLTag& tag, const char* name, T& value, T (*parse)(const std::string&))
{
    if (const std::optional<std::string> text = Files::ChildText(tag, name))
        value = parse(*text);
}

void ReadText(const XMLTag& tag, const char* name, std::string& value)
{
    if (const std::optional<std::string> text = Files::ChildText(tag, name))
        value = *text;
}

// A stored chapter key names a file in the novel's folder: one that could reach elsewhere
// is rebuilt from the ids.
std::string SafeChapterKey(const std::string& stored, uint32_t contentId, uint32_t chapterId)
{
    // A key that passes is kept even if it differs from what the ids would give, because the
    // chapter's text file is looked up under the stored name.
    if (Base::PahtUtils::IsPlainComponent(stored) && stored.find('\\') == std::string::npos &&
        stored.find('\0') == std::string::npos)
        return stored;
    LogModule::Warn("NovelData: a stored chapter key is no file name; the key of chapter {0} is rebuilt", chapterId);
    return NovelData::GetChapterKey(contentId, chapterId);
}

// Writes a whole tree as text. An empty path answers false, so callers can pass on what the path
// methods return without a test of their own.
bool WriteWhole(const std::string& path, const XMLTag& root)
{
    if (path.empty())
        return false;
    FileUtils::CheckTargetPath(path);
    return FileUtils::WriteStringToFile(path, root.ToString());
}
} // namespace

// Collects the file's titles in a local list and merges only after the last one, so each false
// return leaves the model unchanged.
bool NovelData::LoadLocalTitleXmlData()
{
    if (m_RootPath.empty())
        return false;
    FileUtils::CheckTargetDirectory(m_RootPath);
    const XMLParse::XMLTagPtr root = Files::LoadRoot(TitlesFilePath(), Names::kRootElement, kMaxFileBytes);
    if (!root)
        return false;
    std::vector<NovelTitlePtr> titles;
    for (const XMLParse::XMLTagPtr& element : root->children)
    {
        // The stamp is a child of the same root, so elements of other names are expected and
        // passed over.
        if (element->name != Names::kTitleElement)
            continue;
        // Tested before the next title is added: a file with exactly 10000 titles loads, and the
        // 10001st refuses it whole.
        if (titles.size() == kMaxTitles)
        {
            LogModule::Warn("NovelData: the titles file holds more than {0} titles; it is not read", kMaxTitles);
            return false;
        }
        auto title = std::make_shared<NovelTitle>();
        ReadNumber(*element, Names::kNovelId, title->novelId, Json::ParseU32);
        ReadText(*element, Names::kName, title->name);
        ReadText(*element, Names::kCover, title->coverFile);
        ReadNumber(*element, Names::kInfoNumber, title->infoNumber, Json::ParseU32);
        ReadNumber(*element, Names::kSerialState, title->serialState, Json::ParseU16);
        ReadText(*element, Names::kSubtitle, title->subtitle);
        ReadNumber(*element, Names::kNovelType, title->novelType, Json::ParseU16);
        ReadNumber(*element, Names::kUpdateStamp, title->updateStamp, Json::ParseU32);
        ReadNumber(*element, Names::kBadge, title->badge, Json::ParseU16);
        Files::ReadBool(*element, Names::kHasLocal, title->hasLocal);
        ReadNumber(*element, Names::kContentsCheckStamp, title->contentsCheckStamp, Json::ParseU32);
        Files::ReadBool(*element, Names::kHasUpdate, title->hasUpdate);
        Files::ReadBool(*element, Names::kIsNew, title->isNew);
        titles.push_back(std::move(title));
    }
    // A merge, not a replacement: a title already in memory keeps its reading time, local flag and
    // contents check stamp, and takes the file's values for the rest.
    MergeTitles(titles);
    // The stamp goes back to the service: only a number is taken.
    if (const std::optional<std::string> stamp = Files::ChildText(*root, Names::kLastTitleStamp))
        if (std::to_string(Json::ParseU32(*stamp)) == *stamp)
            m_LastTitleUpdateStamp = *stamp;
    return true;
}

void NovelData::WriteTitleDataToFile() const
{
    if (!m_Titles || m_RootPath.empty())
        return;
    XMLTag root(Names::kRootElement);
    // The reading time is not written here. It belongs to an account, and SortNovelTitle takes it
    // from the progress file.
    for (const NovelTitlePtr& title : *m_Titles)
    {
        const XMLParse::XMLTagPtr element = root.AddChild(Names::kTitleElement);
        element->AddChild(Names::kNovelId, std::to_string(title->novelId));
        element->AddChild(Names::kName, title->name);
        element->AddChild(Names::kCover, title->coverFile);
        element->AddChild(Names::kInfoNumber, std::to_string(title->infoNumber));
        element->AddChild(Names::kSerialState, std::to_string(title->serialState));
        element->AddChild(Names::kSubtitle, title->subtitle);
        element->AddChild(Names::kNovelType, std::to_string(title->novelType));
        element->AddChild(Names::kUpdateStamp, std::to_string(title->updateStamp));
        element->AddChild(Names::kBadge, std::to_string(title->badge));
        element->AddChild(Names::kHasLocal, Files::BoolText(title->hasLocal));
        element->AddChild(Names::kContentsCheckStamp, std::to_string(title->contentsCheckStamp));
        element->AddChild(Names::kHasUpdate, Files::BoolText(title->hasUpdate));
        element->AddChild(Names::kIsNew, Files::BoolText(title->isNew));
    }
    // Written even when empty. The load then ignores it, as no number prints as empty text.
    root.AddChild(Names::kLastTitleStamp, m_LastTitleUpdateStamp);
    // The outcome is not reported. The list in memory stays as it is, and the next call writes all
    // of it again.
    WriteWhole(TitlesFilePath(), root);
}

// Looks only for the file: it tells neither whether the file can be parsed nor whether the
// contents are in memory.
bool NovelData::CheckContentsExistByNIDandType(uint32_t novelId, uint16_t novelType) const
{
    const std::string path = ContentsFilePath(novelId, novelType);
    return !path.empty() && FileUtils::IsFileExist(path);
}

// Fills a novel's entry from its contents file; GetContentsByNIDandType calls it when the key is
// missing. On false no entry is created, so the novel still counts as not loaded.
bool NovelData::LoadLocalContentXMLData(uint32_t novelId, uint16_t novelType)
{
    const XMLParse::XMLTagPtr root =
        Files::LoadRoot(ContentsFilePath(novelId, novelType), Names::kRootElement, kMaxFileBytes);
    if (!root)
        return false;
    // Read whole before anything reaches the model.
    NovelContents volumes;
    size_t chapterCount = 0;
    for (const XMLParse::XMLTagPtr& element : root->children)
    {
        if (element->name != Names::kVolumeElement)
            continue;
        if (volumes.size() == kMaxVolumes)
            return false;
        auto volume = std::make_shared<NovelContent>();
        ReadNumber(*element, Names::kContentId, volume->contentId, Json::ParseU32);
        ReadText(*element, Names::kVolumeName, volume->name);
        const std::vector<XMLParse::XMLTagPtr> items = element->allInside(Names::kChapters);
        // The total runs across the volumes and is tested before this volume's chapters are
        // converted, so the limit holds for the file as a whole.
        chapterCount += items.size();
        if (chapterCount > kMaxChapters)
            return false;
        for (const XMLParse::XMLTagPtr& item : items)
        {
            NovelContentChapterListUnit chapter;
            // Chapter elements carry no content id of their own. Taking the volume's keeps the
            // rule that CheckConsistency tests.
            chapter.contentId = volume->contentId;
            chapter.name = Text(*item, Names::kName);
            ReadNumber(*item, Names::kChapterId, chapter.chapterId, Json::ParseU32);
            ReadNumber(*item, Names::kBadge, chapter.badge, Json::ParseU16);
            // Must follow the reading of the chapter id, because a rebuilt key is made from both
            // ids.
            chapter.chapterKey = SafeChapterKey(Text(*item, Names::kChapterKey), chapter.contentId, chapter.chapterId);
            volume->chapters.push_back(std::move(chapter));
        }
        volumes.push_back(std::move(volume));
    }
    if (!m_ContentsByKey)
        m_ContentsByKey.emplace();
    // A file without volumes still makes the novel known: its contents are empty.
    (*m_ContentsByKey)[GetNovelKey(novelId, novelType)];
    // A volume already in memory under the same content id gets the file's name and chapters;
    // volumes new to the list are appended in file order.
    MergeContents(novelId, novelType, volumes);
    return true;
}

void NovelData::WriteContentDataToFile(uint32_t novelId, uint16_t novelType) const
{
    if (!m_ContentsByKey)
        return;
    const auto found = m_ContentsByKey->find(GetNovelKey(novelId, novelType));
    // A novel that is not in memory writes nothing, so its existing file is not replaced by an
    // empty one.
    if (found == m_ContentsByKey->end())
        return;
    XMLTag root(Names::kRootElement);
    for (const std::shared_ptr<NovelContent>& volume : found->second)
    {
        const XMLParse::XMLTagPtr element = root.AddChild(Names::kVolumeElement);
        element->AddChild(Names::kContentId, std::to_string(volume->contentId));
        element->AddChild(Names::kVolumeName, volume->name);
        for (const NovelContentChapterListUnit& chapter : volume->chapters)
        {
            const XMLParse::XMLTagPtr item = element->AddChild(Names::kChapters);
            item->AddChild(Names::kName, chapter.name);
            item->AddChild(Names::kChapterId, std::to_string(chapter.chapterId));
            item->AddChild(Names::kBadge, std::to_string(chapter.badge));
            item->AddChild(Names::kChapterKey, chapter.chapterKey);
        }
    }
    WriteWhole(ContentsFilePath(novelId, novelType), root);
}

// A file that is missing, too large or empty gives the same empty string, so the caller cannot
// tell these cases apart.
std::string NovelData::LoadLocalContentText(uint32_t novelId, uint16_t novelType, const std::string& chapterKey) const
{
    return Files::ReadBounded(GetNovelTextUrl(novelId, novelType, chapterKey), kMaxFileBytes).value_or(std::string());
}

// The content and chapter ids take no part: the novel and the chapter key alone decide the file,
// and an existing text for that key is replaced.
bool NovelData::SaveNovelContextToFile(uint32_t novelId, uint16_t novelType, uint32_t, uint32_t,
                                       const std::string& text, const std::string& chapterKey) const
{
    const std::string path = GetNovelTextUrl(novelId, novelType, chapterKey);
    if (path.empty())
        return false;
    FileUtils::CheckTargetPath(path);
    return FileUtils::WriteStringToFile(path, text);
}

// There are three outcomes. No account folder or no readable file gives no value; a file that is
// there but does not parse gives a default progress; otherwise the stored fields are read, and
// absent ones keep their defaults.
std::optional<NovelProgressData> NovelData::LoadProgressData(uint32_t novelId, uint16_t novelType) const
{
    const std::string path = ProgressFilePath(novelId, novelType);
    if (path.empty())
        return std::nullopt;
    FileUtils::CheckTargetPath(path);
    const std::optional<std::string> text = Files::ReadBounded(path, kMaxFileBytes);
    if (!text)
        return std::nullopt;
    NovelProgressData progress;
    const XMLParse::XMLTagPtr root = Files::ParseRoot(*text, Names::kRootElement);
    if (!root)
        return progress;
    ReadNumber(*root, Names::kContentId, progress.contentId, Json::ParseU32);
    ReadNumber(*root, Names::kChapterId, progress.chapterId, Json::ParseU32);
    ReadNumber(*root, Names::kPageBeginIndex, progress.pageBeginIndex, Json::ParseU32);
    ReadNumber(*root, Names::kLastReadTicks, progress.lastReadTicks, Json::ParseI64);
    return progress;
}

void NovelData::SaveProgressData(uint32_t novelId, uint16_t novelType, NovelProgressData& progress) const
{
    // Stamped on the caller's object before the path is tested, so the time is current in memory
    // even when the account has no folder and nothing is written. This local time is what
    // SortNovelTitle later orders by.
    progress.lastReadTicks = Base::TimeStamp::LocalNow().ticks;
    const std::string path = ProgressFilePath(novelId, novelType);
    if (path.empty())
        return;
    XMLTag root(Names::kRootElement);
    root.AddChild(Names::kContentId, std::to_string(progress.contentId));
    root.AddChild(Names::kChapterId, std::to_string(progress.chapterId));
    root.AddChild(Names::kPageBeginIndex, std::to_string(progress.pageBeginIndex));
    root.AddChild(Names::kLastReadTicks, std::to_string(progress.lastReadTicks));
    WriteWhole(path, root);
}
} // namespace AppLogic::Novel
