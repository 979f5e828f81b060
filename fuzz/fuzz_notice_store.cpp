// The notice store reads lines of its file, push payloads and the native library's event
// strings. Whatever they hold, one store takes them all without a crash; a record read from a
// line is written back as a line that reads as the same record; after a sort the store holds
// at most 50 notices, newest first, and its rows start with a separator and name every notice
// once, in order.
//
// Input: records separated by '\n', each led by a kind letter: 'L' a file line, 'P' a push
// tapped in the background, 'F' a push in the foreground, 'B' event strings split by '|'.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace NoticeStoreFuzz
{
using AppLogic::MainScene::SafetyNotice::SafetyNotice;
using AppLogic::MainScene::SafetyNotice::SafetyNoticeData;

bool Same(const SafetyNotice& a, const SafetyNotice& b)
{
    return a.State == b.State && a.NewNotice == b.NewNotice && a.NotifyType == b.NotifyType &&
           a.Passport == b.Passport && a.TimeStamp == b.TimeStamp && a.Param == b.Param && a.id == b.id &&
           a.title == b.title && a.content == b.content && a.invalid_time == b.invalid_time;
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts(1);
    for (const char c : text)
    {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

void CheckOrderAndRows(const SafetyNoticeData& store)
{
    const auto& notices = store.Notices();
    if (notices.size() > static_cast<size_t>(SafetyNoticeData::kMaxNotices))
        abort();
    for (size_t i = 1; i < notices.size(); ++i)
        if (notices[i - 1].SortKey() < notices[i].SortKey())
            abort();
    const auto& rows = store.Rows();
    if (notices.empty() != rows.empty() || (!rows.empty() && rows[0].state != 1))
        abort();
    int64_t next = 0;
    for (const auto& row : rows)
        if (row.state == 0 && row.timeStamp != next++)
            abort();
    if (next != static_cast<int64_t>(notices.size()))
        abort();
}
} // namespace NoticeStoreFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace NoticeStoreFuzz;
    QuietGameFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NoticeStoreFuzz;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    SafetyNoticeData store;
    for (const std::string& record : Split(input, '\n'))
    {
        if (record.empty())
            continue;
        const std::string_view body = std::string_view(record).substr(1);
        switch (record[0])
        {
        case 'L':
            if (const auto notice = SafetyNotice::FromJsonLine(body))
            {
                const auto again = SafetyNotice::FromJsonLine(notice->ToJsonLine());
                if (!again || !Same(*notice, *again))
                    abort();
                store.AddData(*notice);
            }
            break;
        case 'P':
            store.JumpNoticeInfoDlg(std::string(body));
            break;
        case 'F':
            store.OpenDialg(std::string(body));
            break;
        case 'B':
        {
            CppMsg::CppMsgStrInfo info;
            info.infos = Split(body, '|');
            store.AddLogFormCpp(info);
            break;
        }
        default:
            break;
        }
    }
    store.SortData();
    CheckOrderAndRows(store);
    store.GetNoticeState();
    store.ReadAll();
    if (store.GetNoticeState() != 0)
        abort();
    return 0;
}
