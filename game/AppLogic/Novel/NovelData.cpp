/*
 * Holds the novel model in memory and converts the service's JSON replies into it. The title and
 * contents replies share one path: check the error code and the size, build fresh objects, merge
 * them into the stored ones by id, and write the result to file. Merging changes stored objects in
 * place, because others may hold shared pointers to them. A chapter's text is not kept in the
 * model but goes straight to the file that its entry in the contents names. The title list and the
 * contents map are optionals, so "never filled" differs from "empty".
 */
#include "game/AppLogic/Novel/NovelData.h"

#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace AppLogic::Novel
{
NovelData::NovelData()
{
    // The contents map exists from the start, so a first lookup can go to the contents file. After
    // Clear it is unset, and lookups answer null until a merge or a direct file load creates it
    // again.
    m_ContentsByKey.emplace();
    const std::string base = Base::PahtUtils::PersistentDataPath();
    // Without a writable base the model lives in memory only: nothing is written at the root.
    if (!base.empty())
        m_RootPath = base + Names::kSep + Names::kRootFolder + Names::kSep;
}

NovelData::~NovelData() = default;

// ---- Keys and paths ----

std::string NovelData::GetNovelKey(uint32_t novelId, uint16_t novelType)
{
    // Novel 12 of type 3 gives "12_3". The separator keeps it apart from novel 1 of type 23, which
    // gives "1_23".
    return std::to_string(novelId) + "_" + std::to_string(novelType);
}

std::string NovelData::GetChapterKey(uint32_t contentId, uint32_t chapterId)
{
    // Content 5 and chapter 7 give "5_7" and the suffix. The novel is not part of the key, so two
    // novels can have equal keys and only their folders keep the files apart.
    return std::to_string(contentId) + "_" + std::to_string(chapterId) + Names::kChapterFileSuffix;
}

std::string NovelData::GetNovelTextUrl(uint32_t novelId, uint16_t novelType, const std::string& chapterKey) const
{
    // Without this test the result would be a path relative to the working directory, beginning
    // with the novel key.
    if (m_RootPath.empty())
        return std::string();
    return m_RootPath + GetNovelKey(novelId, novelType) + Names::kSep + chapterKey;
}

std::string NovelData::TitlesFilePath() const
{
    return m_RootPath.empty() ? std::string() : m_RootPath + Names::kTitlesFile;
}

std::string NovelData::ContentsFilePath(uint32_t novelId, uint16_t novelType) const
{
    if (m_RootPath.empty())
        return std::string();
    return m_RootPath + GetNovelKey(novelId, novelType) + Names::kSep + Names::kContentsFile;
}

// Asks for the current account on each call and stores nothing, so the progress files follow a
// change of account by themselves.
std::string NovelData::AccountFolder()
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const std::string folder = account + Names::kAccountFolderSuffix;
    // The account name becomes part of a path, so both its bare and its suffixed form must be a
    // single component. The backslash and the null byte are tested as well: the first separates
    // folders on some platforms, the second ends a C string early.
    if (base.empty() || !Base::PahtUtils::IsPlainComponent(account) || !Base::PahtUtils::IsPlainComponent(folder) ||
        account.find('\\') != std::string::npos || account.find('\0') != std::string::npos)
    {
        // The name is not logged: it is the login's phone number.
        LogModule::Info("NovelData: the current account has no folder name; its novel files stay in memory");
        return std::string();
    }
    return base + Names::kSep + folder;
}

// The file lies in the account's folder and not below m_RootPath, so accounts share the catalogue
// and the chapter texts while each keeps its own reading position.
std::string NovelData::ProgressFilePath(uint32_t novelId, uint16_t novelType)
{
    const std::string folder = AccountFolder();
    if (folder.empty())
        return std::string();
    return folder + Names::kSep + Names::kProgressFilePrefix + GetNovelKey(novelId, novelType) +
           Names::kProgressFileSuffix;
}

// ---- The model ----

std::string NovelData::LastTitleUpdateTimestamp() const
{
    return m_LastTitleUpdateStamp.empty() ? std::string(Names::kDefaultStamp) : m_LastTitleUpdateStamp;
}

// Both id and type must match, as one id can occur under several types. Answers null for an unset
// list as well as for an unknown novel.
NovelTitlePtr NovelData::GetNovelTitle(uint32_t novelId, uint16_t novelType) const
{
    if (!m_Titles)
        return nullptr;
    for (const NovelTitlePtr& title : *m_Titles)
        if (title->novelType == novelType && title->novelId == novelId)
            return title;
    return nullptr;
}

void NovelData::UpdateNovelItem(const NovelTitlePtr& title)
{
    // A null title changes nothing: the merge skips it before it would create the list.
    MergeTitles({title});
}

void NovelData::MergeTitles(const std::vector<NovelTitlePtr>& incoming)
{
    // The type fills the bits above the 32-bit id: type 1 with id 5 gives 4294967301, type 0 with
    // id 5 gives 5. The widening must come before the shift, since shifting a 32-bit int by 32 is
    // undefined.
    const auto key = [](const NovelTitle& title) { return (uint64_t(title.novelType) << 32) | title.novelId; };
    std::unordered_map<uint64_t, NovelTitlePtr> stored;
    if (m_Titles)
        for (const NovelTitlePtr& title : *m_Titles)
            stored.emplace(key(*title), title); // the first of a key, as a lookup finds it
    for (const NovelTitlePtr& title : incoming)
    {
        if (!title)
            continue;
        // The list is created by the first title that is not null, so Titles() stays null after a
        // merge that brought none.
        if (!m_Titles)
            m_Titles.emplace();
        const auto found = stored.find(key(*title));
        if (found == stored.end())
        {
            m_Titles->push_back(title);
            // The new title joins the index too, so a second one with its key later in the same
            // batch refreshes it and the list stays free of duplicates.
            stored.emplace(key(*title), title);
            continue;
        }
        const NovelTitlePtr& kept = found->second;
        // A caller may pass in the stored object itself, which already carries its changes.
        if (kept == title)
            continue;
        // Local state survives a refresh; the stored object keeps its identity for the screens.
        title->lastReadTicks = kept->lastReadTicks;
        // These fields are copied into the incoming title because the assignment below overwrites
        // the stored object whole, and a converted reply does not set them. The caller's incoming
        // object is therefore changed as well.
        title->hasLocal = kept->hasLocal;
        title->contentsCheckStamp = kept->contentsCheckStamp;
        *kept = *title;
    }
}

void NovelData::UpdateNovelContentItem(const std::shared_ptr<NovelContent>& content, uint32_t novelId,
                                       uint16_t novelType)
{
    if (content)
        MergeContents(novelId, novelType, {content});
}

void NovelData::MergeContents(uint32_t novelId, uint16_t novelType, const NovelContents& incoming)
{
    if (!m_ContentsByKey)
        m_ContentsByKey.emplace();
    // The subscript creates an empty list for a new novel. From then on GetContentsByNIDandType
    // finds the key and no longer reads the contents file.
    NovelContents& list = (*m_ContentsByKey)[GetNovelKey(novelId, novelType)];
    // Raw pointers are enough here: the list owns the volumes and this method removes none, and
    // growth of the vector moves only the shared pointers, not the volumes.
    std::unordered_map<uint32_t, NovelContent*> stored;
    for (const std::shared_ptr<NovelContent>& volume : list)
        stored.emplace(volume->contentId, volume.get());
    for (const std::shared_ptr<NovelContent>& volume : incoming)
    {
        if (!volume)
            continue;
        const auto found = stored.find(volume->contentId);
        if (found == stored.end())
        {
            list.push_back(volume);
            stored.emplace(volume->contentId, volume.get());
            continue;
        }
        if (found->second == volume.get())
            continue;
        // The ids are equal already, so only chapters and name are taken over. The chapter list is
        // replaced whole, while stored volumes that the incoming list does not mention stay in
        // place.
        found->second->chapters = volume->chapters;
        found->second->name = volume->name;
    }
}

// The result points into the map, whose nodes do not move when other novels are added; it is valid
// until Clear.
NovelContents* NovelData::GetContentsByNIDandType(uint32_t novelId, uint16_t novelType)
{
    if (!m_ContentsByKey)
        return nullptr;
    const std::string key = GetNovelKey(novelId, novelType);
    auto found = m_ContentsByKey->find(key);
    if (found == m_ContentsByKey->end())
    {
        // The load may insert the key, hence the second search. If it fails, the answer is null
        // and the next call tries the file again.
        LoadLocalContentXMLData(novelId, novelType);
        found = m_ContentsByKey->find(key);
    }
    return found == m_ContentsByKey->end() ? nullptr : &found->second;
}

void NovelData::SortNovelTitle()
{
    if (!m_Titles)
        return;
    for (const NovelTitlePtr& title : *m_Titles)
    {
        // The reading times come from the current account's progress files, so a sort costs up to
        // one file read per title. A title without progress gets 0, which counts as unread.
        const std::optional<NovelProgressData> progress = LoadProgressData(title->novelId, title->novelType);
        title->lastReadTicks = progress ? progress->lastReadTicks : 0;
    }
    // Novels that were read come first, the latest at the top: ticks of 50, 0 and 90 end up as 90,
    // 50, 0. Among the unread, those with local text lead, then the higher id: a local novel 3
    // stands before 8 and 5 without local text.
    std::stable_sort(m_Titles->begin(), m_Titles->end(),
                     [](const NovelTitlePtr& a, const NovelTitlePtr& b)
                     {
                         if (a->lastReadTicks != b->lastReadTicks)
                             return a->lastReadTicks > b->lastReadTicks;
                         // Equal ticks other than 0 count as a tie, and the stable sort leaves
                         // such titles in their former order.
                         if (a->lastReadTicks != 0)
                             return false;
                         if (a->hasLocal != b->hasLocal)
                             return a->hasLocal;
                         return a->novelId > b->novelId;
                     });
}

std::string NovelData::CheckConsistency() const
{
    if (m_Titles)
    {
        std::unordered_set<uint64_t> seen;
        for (const NovelTitlePtr& title : *m_Titles)
        {
            if (!title)
                return "a null title";
            // The same packing of type and id as in MergeTitles, so this tests the very key that
            // merging keeps unique.
            if (!seen.insert((uint64_t(title->novelType) << 32) | title->novelId).second)
                return "title " + std::to_string(title->novelId) + " twice";
        }
    }
    if (m_ContentsByKey)
        for (const auto& [key, volumes] : *m_ContentsByKey)
            for (const std::shared_ptr<NovelContent>& volume : volumes)
            {
                if (!volume)
                    return "a null volume of " + key;
                for (const NovelContentChapterListUnit& chapter : volume->chapters)
                    if (chapter.contentId != volume->contentId ||
                        !Base::PahtUtils::IsPlainComponent(chapter.chapterKey))
                        return "a chapter of " + key + " outside its volume or folder";
            }
    // Printing the parsed number must give back the same text. "007" fails, since a number prints
    // without leading zeros. An empty stamp is allowed and means that none is known.
    if (!m_LastTitleUpdateStamp.empty() &&
        std::to_string(Json::ParseU32(m_LastTitleUpdateStamp)) != m_LastTitleUpdateStamp)
        return "a stamp that is no number";
    return std::string();
}

void NovelData::Clear()
{
    // Reset, not emptied, so Titles() is null again. Title objects still held elsewhere live on
    // through their shared pointers.
    m_Titles.reset();
    m_ContentsByKey.reset();
    LogModule::LogDebug("NovelData: cleared");
}

// ---- Conversions ----

void NovelData::NovelTitlesJsonDataToLocalData(const rapidjson::Value* reply)
{
    if (reply == nullptr || !reply->IsObject())
        return;
    if (const int32_t code = Json::ErrorCodeOf(*reply); code != 0)
    {
        std::string message = Json::TextOf(*reply, Names::kMessage);
        if (message.empty())
            message = "no message";
        LogModule::Warn("NovelData: the title list answered error {0}: {1}", code, message);
        return;
    }
    const rapidjson::Value* data = Json::DataOf(*reply);
    if (data == nullptr || !data->IsArray() || data->Empty())
        return;
    if (data->Size() > kMaxTitles)
    {
        LogModule::Warn("NovelData: a title list of {0} titles is refused (at most {1})", data->Size(), kMaxTitles);
        return;
    }
    std::vector<NovelTitlePtr> titles;
    size_t skipped = 0;
    for (const rapidjson::Value& element : data->GetArray())
    {
        // A title is an object with its novel's id; anything else in the list names no novel.
        if (!element.IsObject() || !element.HasMember(Names::kNovelId))
        {
            ++skipped;
            continue;
        }
        auto title = std::make_shared<NovelTitle>();
        title->novelId = Json::U32Of(element, Names::kNovelId);
        title->name = Json::TextOf(element, Names::kName);
        title->coverFile = Json::TextOf(element, Names::kCover);
        title->infoNumber = Json::U32Of(element, Names::kInfoNumber);
        title->serialState = Json::U16Of(element, Names::kSerialState);
        title->subtitle = Json::TextOf(element, Names::kSubtitle);
        title->novelType = Json::U16Of(element, Names::kNovelType);
        title->updateStamp = Json::U32Of(element, Names::kUpdateStamp);
        title->badge = Json::U16Of(element, Names::kBadge);
        // Both flags are set on every title of a reply and reach the stored title too, as
        // MergeTitles preserves only the reading time, the local flag and the contents check
        // stamp.
        title->hasUpdate = true;
        title->isNew = true;
        // Keeps the highest stamp whatever the order of the list: with 150 stored, titles stamped
        // 100, 300 and 200 leave 300.
        if (Json::ParseU32(m_LastTitleUpdateStamp) < title->updateStamp)
            m_LastTitleUpdateStamp = std::to_string(title->updateStamp);
        titles.push_back(std::move(title));
    }
    if (skipped != 0)
        LogModule::Warn("NovelData: {0} entries of the title list are no title and are skipped", skipped);
    if (titles.empty())
        return;
    MergeTitles(titles);
    // Writes the whole merged list, not only the titles of this reply.
    WriteTitleDataToFile();
}

bool NovelData::NovelContentJsonDataToLocalData(const rapidjson::Value* reply, uint32_t novelId, uint16_t novelType)
{
    if (reply == nullptr || !reply->IsObject() || Json::ErrorCodeOf(*reply) != 0)
        return false;
    const rapidjson::Value* data = Json::DataOf(*reply);
    if (data == nullptr || !data->IsArray() || data->Empty())
        return false;
    // Gives null for an element that is no object or has no chapter array, so counting and
    // converting agree on what a chapter list is.
    const auto chapterList = [](const rapidjson::Value& element) -> const rapidjson::Value*
    {
        if (!element.IsObject())
            return nullptr;
        const auto found = element.FindMember(Names::kChapters);
        return found != element.MemberEnd() && found->value.IsArray() ? &found->value : nullptr;
    };
    // Chapters are summed over all volumes before any object is built: three volumes of 80000 make
    // 240000, above kMaxChapters, and the reply is refused although no single volume is too large.
    size_t chapterCount = 0;
    for (const rapidjson::Value& element : data->GetArray())
        if (const rapidjson::Value* chapters = chapterList(element))
            chapterCount += chapters->Size();
    if (data->Size() > kMaxVolumes || chapterCount > kMaxChapters)
    {
        LogModule::Warn("NovelData: contents of {0} volumes and {1} chapters are refused", data->Size(), chapterCount);
        return false;
    }
    bool result = false;
    NovelContents volumes;
    for (const rapidjson::Value& element : data->GetArray())
    {
        auto volume = std::make_shared<NovelContent>();
        volume->name = Json::TextOf(element, Names::kVolumeName);
        volume->contentId = Json::U32Of(element, Names::kContentId);
        const rapidjson::Value* chapters = chapterList(element);
        if (chapters != nullptr && !chapters->Empty())
        {
            // The result tells whether at least one volume brought chapters. When none did, the
            // volumes are still merged and written although the method answers false.
            result = true;
            for (const rapidjson::Value& item : chapters->GetArray())
            {
                NovelContentChapterListUnit chapter;
                chapter.contentId = volume->contentId;
                chapter.name = Json::TextOf(item, Names::kName);
                chapter.badge = Json::U16Of(item, Names::kBadge);
                chapter.chapterId = Json::U32Of(item, Names::kChapterId);
                // Built from the ids and not read from the reply, so the key has the form of a
                // plain file name whatever the service sends.
                chapter.chapterKey = GetChapterKey(chapter.contentId, chapter.chapterId);
                volume->chapters.push_back(std::move(chapter));
            }
        }
        volumes.push_back(std::move(volume));
    }
    MergeContents(novelId, novelType, volumes);
    WriteContentDataToFile(novelId, novelType);
    return result;
}

bool NovelData::AnalyzeChangesInTitles(const rapidjson::Value* reply, const NovelTitlePtr& title)
{
    if (reply == nullptr || !reply->IsObject() || !title || Json::ErrorCodeOf(*reply) != 0)
        return false;
    const rapidjson::Value* data = Json::DataOf(*reply);
    if (data == nullptr || !data->IsArray() || data->Empty())
        return false;
    // A data array that is not empty is the whole signal; its elements are not read. The flag is
    // set before the broadcast, so listeners see it on the title they receive.
    title->hasUpdate = true;
    MessageHelper::Broadcast<NovelTitlePtr>(MessageName::NovelTitleChanges, title);
    return true;
}

std::string NovelData::NormaliseChapterText(std::string text)
{
    Json::ReplaceAll(text, Names::kParagraphOpen, Names::kParagraphPrefix);
    Json::ReplaceAll(text, Names::kParagraphClose, Names::kParagraphEnd);
    const std::string prefix = Names::kParagraphPrefix;
    // Covers a text that did not open with a paragraph marker. An empty text comes back as the
    // prefix alone, and comparing from position 0 is valid even then.
    if (text.compare(0, prefix.size(), prefix) != 0)
        text.insert(0, prefix);
    return text;
}

bool NovelData::ApplyNovelChapterDataChange(const rapidjson::Value* reply, const NovelTitlePtr& title,
                                            uint32_t contentId, uint32_t chapterId)
{
    if (reply == nullptr || !reply->IsObject() || !title || Json::ErrorCodeOf(*reply) != 0)
        return false;
    const rapidjson::Value* data = Json::DataOf(*reply);
    if (data == nullptr || !data->IsObject() || data->MemberCount() == 0)
        return false;
    ApplyNovelChangesResponseData payload;
    payload.chapterName = Json::TextOf(*data, Names::kChapterName);
    payload.text = NormaliseChapterText(Json::TextOf(*data, Names::kText));
    payload.wordCount = Json::U32Of(*data, Names::kWordCount);
    payload.serialNo = Json::U32Of(*data, Names::kSerialNo);
    payload.novelType = Json::U16Of(*data, Names::kNovelType);

    // This may read the contents file, so a chapter can be stored for a novel whose contents were
    // not in memory yet.
    NovelContents* volumes = GetContentsByNIDandType(title->novelId, title->novelType);
    if (volumes == nullptr)
        return false;
    for (const std::shared_ptr<NovelContent>& volume : *volumes)
    {
        if (volume->contentId != contentId)
            continue;
        for (const NovelContentChapterListUnit& chapter : volume->chapters)
        {
            if (chapter.chapterId != chapterId)
                continue;
            // The text goes under the key held in the contents, so only a chapter already listed
            // there can be saved; an unknown one answers false and writes nothing.
            return SaveNovelContextToFile(title->novelId, title->novelType, contentId, chapterId, payload.text,
                                          chapter.chapterKey);
        }
        // MergeContents keeps one volume per content id, so no later volume can match.
        return false;
    }
    return false;
}
} // namespace AppLogic::Novel
