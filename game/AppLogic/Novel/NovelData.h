// The novel reader's model: the catalogue, each novel's table of contents, the chapter texts and
// each account's reading position, in memory and in files below the persistent data path, and
// the conversions of the novel service's JSON replies into it. The application manager owns one
// for the run and clears it at a logout; files are never deleted.
//
// Local reads refuse what they cannot trust whole (a missing, truncated or malformed file, one
// above kMaxFileBytes): they answer false and leave the model as it was.
#pragma once

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/AppLogic/Novel/NovelModel.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace AppLogic::Novel
{
class NovelData
{
public:
    using Body = std::vector<std::pair<std::string, std::string>>;

    NovelData();
    ~NovelData();
    NovelData(const NovelData&) = delete;
    NovelData& operator=(const NovelData&) = delete;

    // ---- Keys and paths ----
    static std::string GetNovelKey(uint32_t novelId, uint16_t novelType);
    static std::string GetChapterKey(uint32_t contentId, uint32_t chapterId);
    std::string GetNovelTextUrl(uint32_t novelId, uint16_t novelType, const std::string& chapterKey) const;
    const std::string& RootPath() const { return m_RootPath; }
    std::string TitlesFilePath() const;
    std::string ContentsFilePath(uint32_t novelId, uint16_t novelType) const;
    // Empty when the current account has no safe folder name (no progress file then).
    static std::string AccountFolder();
    static std::string ProgressFilePath(uint32_t novelId, uint16_t novelType);

    // ---- The model ----
    std::string LastTitleUpdateTimestamp() const;
    // Null while no title was inserted (or after Clear).
    const std::vector<NovelTitlePtr>* Titles() const { return m_Titles ? &*m_Titles : nullptr; }
    NovelTitlePtr GetNovelTitle(uint32_t novelId, uint16_t novelType) const;
    void UpdateNovelItem(const NovelTitlePtr& title);
    void UpdateNovelContentItem(const std::shared_ptr<NovelContent>& content, uint32_t novelId, uint16_t novelType);
    // The in-memory list, loaded from the contents file first when absent; null after Clear.
    NovelContents* GetContentsByNIDandType(uint32_t novelId, uint16_t novelType);
    bool CheckContentsExistByNIDandType(uint32_t novelId, uint16_t novelType) const;
    void SortNovelTitle();
    void Clear();
    // The model's invariants: titles unique by id and type, no null entry, chapters that name
    // their volume and a file of the novel's own folder, a stamp that reads as a number. Empty
    // when they hold, else what broke.
    std::string CheckConsistency() const;

    // ---- Conversions of parsed replies (null or non-object values change nothing) ----
    void NovelTitlesJsonDataToLocalData(const rapidjson::Value* reply);
    bool NovelContentJsonDataToLocalData(const rapidjson::Value* reply, uint32_t novelId, uint16_t novelType);
    bool AnalyzeChangesInTitles(const rapidjson::Value* reply, const NovelTitlePtr& title);
    bool ApplyNovelChapterDataChange(const rapidjson::Value* reply, const NovelTitlePtr& title, uint32_t contentId,
                                     uint32_t chapterId);
    // The service's paragraph markers turned into the reader's layout: every paragraph, the
    // first included, begins with the paragraph prefix.
    static std::string NormaliseChapterText(std::string text);

    // ---- Files ----
    bool LoadLocalTitleXmlData();
    bool LoadLocalContentXMLData(uint32_t novelId, uint16_t novelType);
    std::string LoadLocalContentText(uint32_t novelId, uint16_t novelType, const std::string& chapterKey) const;
    void WriteTitleDataToFile() const;
    void WriteContentDataToFile(uint32_t novelId, uint16_t novelType) const;
    std::optional<NovelProgressData> LoadProgressData(uint32_t novelId, uint16_t novelType) const;
    void SaveProgressData(uint32_t novelId, uint16_t novelType, NovelProgressData& progress) const;
    // False (with an error line) when the text could not be written.
    bool SaveNovelContextToFile(uint32_t novelId, uint16_t novelType, uint32_t contentId, uint32_t chapterId,
                                const std::string& text, const std::string& chapterKey) const;

    // ---- Requests (the transport and the dispatcher) ----
    // One POST of the body as a JSON object to url; steps once per frame on the behaviour
    // that runs it and ends in PostReceived.
    System::Collections::EnumeratorRoutine PostRequest(std::string url, std::string requestName, Body body,
                                                       NovelRequestKind kind, NovelRequestContext context);
    void PostReceived(NovelRequestKind kind, bool ok, const NovelRequestContext& context);
    // The raw text of a kind's latest reply; null while none is stored.
    const std::string* ReplyText(NovelRequestKind kind) const;
    void SetReplyText(NovelRequestKind kind, std::optional<std::string> text);
    // Each request in flight, in start order (tests wait on them).
    struct InFlightStatus
    {
        uint64_t serial = 0;
        size_t received = 0;
        bool done = false;
    };
    std::vector<InFlightStatus> InFlightState() const;

    static constexpr size_t kMaxReplyBytes = 8u << 20;
    // What one reply or file may bring; more is refused whole (with a warning), so a runaway
    // reply can neither stall the merge nor fill the disk.
    static constexpr size_t kMaxTitles = 10000;
    static constexpr size_t kMaxVolumes = 10000;
    static constexpr size_t kMaxChapters = 200000;
    static constexpr size_t kMaxFileBytes = 8u << 20;
    // Frame seconds without a received byte after which a request is abandoned.
    static constexpr float kStallSeconds = 10.0f;
    // A request's whole time, however its bytes trickle in: a hang guard far above any normal
    // reply, on the request clock (steady seconds; tests set their own).
    static constexpr double kRequestSeconds = 120.0;
    static void SetRequestClockForTests(std::function<double()> clock);

private:
    struct InFlight;
    // Of namespace scope, not local to PostRequest: a routine's frame holds it.
    struct Landing;
    static std::string Locate(const std::string& url);
    // Inserts each title or refreshes the stored one of its id and type, in order.
    void MergeTitles(const std::vector<NovelTitlePtr>& incoming);
    // Inserts each volume into the novel's list or refreshes the stored one of its content id.
    void MergeContents(uint32_t novelId, uint16_t novelType, const NovelContents& incoming);

    std::optional<std::vector<NovelTitlePtr>> m_Titles;
    std::optional<std::map<std::string, NovelContents>> m_ContentsByKey;
    std::string m_LastTitleUpdateStamp;
    std::map<uint32_t, std::optional<std::string>> m_ReplyTexts;
    std::string m_RootPath;
    std::vector<std::shared_ptr<InFlight>> m_InFlight;
    uint64_t m_NextSerial = 1;
};
} // namespace AppLogic::Novel
