#include "game/AppLogic/Novel/NovelData.h"

#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"

#include <algorithm>

namespace AppLogic::Novel
{
NovelData::NovelData()
{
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
    return std::to_string(novelId) + "_" + std::to_string(novelType);
}

std::string NovelData::GetChapterKey(uint32_t contentId, uint32_t chapterId)
{
    return std::to_string(contentId) + "_" + std::to_string(chapterId) + Names::kChapterFileSuffix;
}

std::string NovelData::GetNovelTextUrl(uint32_t novelId, uint16_t novelType, const std::string& chapterKey) const
{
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

std::string NovelData::AccountFolder()
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const std::string folder = account + Names::kAccountFolderSuffix;
    if (base.empty() || !Base::PahtUtils::IsPlainComponent(account) || !Base::PahtUtils::IsPlainComponent(folder) ||
        account.find('\\') != std::string::npos || account.find('\0') != std::string::npos)
    {
        // The name is not logged: it is the login's phone number.
        LogModule::Info("NovelData: the current account has no folder name; its novel files stay in memory");
        return std::string();
    }
    return base + Names::kSep + folder;
}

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
    if (!title)
        return;
    if (!m_Titles)
        m_Titles.emplace();
    const NovelTitlePtr stored = GetNovelTitle(title->novelId, title->novelType);
    if (!stored)
    {
        m_Titles->push_back(title);
        return;
    }
    if (stored == title)
        return;
    // Local state survives a refresh; the stored object keeps its identity for the screens.
    title->lastReadTicks = stored->lastReadTicks;
    title->hasLocal = stored->hasLocal;
    title->contentsCheckStamp = stored->contentsCheckStamp;
    *stored = *title;
}

void NovelData::UpdateNovelContentItem(const std::shared_ptr<NovelContent>& content, uint32_t novelId,
                                       uint16_t novelType)
{
    if (!content)
        return;
    if (!m_ContentsByKey)
        m_ContentsByKey.emplace();
    NovelContents& list = (*m_ContentsByKey)[GetNovelKey(novelId, novelType)];
    for (const std::shared_ptr<NovelContent>& stored : list)
    {
        if (stored->contentId != content->contentId)
            continue;
        stored->chapters = content->chapters;
        stored->name = content->name;
        return;
    }
    list.push_back(content);
}

NovelContents* NovelData::GetContentsByNIDandType(uint32_t novelId, uint16_t novelType)
{
    if (!m_ContentsByKey)
        return nullptr;
    const std::string key = GetNovelKey(novelId, novelType);
    auto found = m_ContentsByKey->find(key);
    if (found == m_ContentsByKey->end())
    {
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
        const std::optional<NovelProgressData> progress = LoadProgressData(title->novelId, title->novelType);
        title->lastReadTicks = progress ? progress->lastReadTicks : 0;
    }
    std::stable_sort(m_Titles->begin(), m_Titles->end(),
                     [](const NovelTitlePtr& a, const NovelTitlePtr& b)
                     {
                         if (a->lastReadTicks != b->lastReadTicks)
                             return a->lastReadTicks > b->lastReadTicks;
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
        for (size_t i = 0; i < m_Titles->size(); ++i)
        {
            const NovelTitlePtr& title = (*m_Titles)[i];
            if (!title)
                return "a null title";
            for (size_t j = i + 1; j < m_Titles->size(); ++j)
                if ((*m_Titles)[j] && (*m_Titles)[j]->novelId == title->novelId &&
                    (*m_Titles)[j]->novelType == title->novelType)
                    return "title " + std::to_string(title->novelId) + " twice";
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
    if (!m_LastTitleUpdateStamp.empty() &&
        std::to_string(Json::ParseU32(m_LastTitleUpdateStamp)) != m_LastTitleUpdateStamp)
        return "a stamp that is no number";
    return std::string();
}

void NovelData::Clear()
{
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
    for (const rapidjson::Value& element : data->GetArray())
    {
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
        title->hasUpdate = true;
        title->isNew = true;
        UpdateNovelItem(title);
        if (Json::ParseU32(m_LastTitleUpdateStamp) < title->updateStamp)
            m_LastTitleUpdateStamp = std::to_string(title->updateStamp);
    }
    WriteTitleDataToFile();
}

bool NovelData::NovelContentJsonDataToLocalData(const rapidjson::Value* reply, uint32_t novelId, uint16_t novelType)
{
    if (reply == nullptr || !reply->IsObject() || Json::ErrorCodeOf(*reply) != 0)
        return false;
    const rapidjson::Value* data = Json::DataOf(*reply);
    if (data == nullptr || !data->IsArray() || data->Empty())
        return false;
    bool result = false;
    for (const rapidjson::Value& element : data->GetArray())
    {
        auto volume = std::make_shared<NovelContent>();
        volume->name = Json::TextOf(element, Names::kVolumeName);
        volume->contentId = Json::U32Of(element, Names::kContentId);
        const auto chapters = element.IsObject() ? element.FindMember(Names::kChapters) : element.MemberEnd();
        if (element.IsObject() && chapters != element.MemberEnd() && chapters->value.IsArray() &&
            !chapters->value.Empty())
        {
            result = true;
            for (const rapidjson::Value& item : chapters->value.GetArray())
            {
                NovelContentChapterListUnit chapter;
                chapter.contentId = volume->contentId;
                chapter.name = Json::TextOf(item, Names::kName);
                chapter.badge = Json::U16Of(item, Names::kBadge);
                chapter.chapterId = Json::U32Of(item, Names::kChapterId);
                chapter.chapterKey = GetChapterKey(chapter.contentId, chapter.chapterId);
                volume->chapters.push_back(std::move(chapter));
            }
        }
        UpdateNovelContentItem(volume, novelId, novelType);
    }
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
    title->hasUpdate = true;
    MessageHelper::Broadcast<NovelTitlePtr>(MessageName::NovelTitleChanges, title);
    return true;
}

std::string NovelData::NormaliseChapterText(std::string text)
{
    Json::ReplaceAll(text, Names::kParagraphOpen, Names::kParagraphPrefix);
    Json::ReplaceAll(text, Names::kParagraphClose, Names::kParagraphEnd);
    const std::string prefix = Names::kParagraphPrefix;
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
            return SaveNovelContextToFile(title->novelId, title->novelType, contentId, chapterId, payload.text,
                                          chapter.chapterKey);
        }
        return false;
    }
    return false;
}
} // namespace AppLogic::Novel
