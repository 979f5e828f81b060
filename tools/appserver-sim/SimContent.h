#pragma once
// The simulated server's content model, from script lines:
//   notice <id> <begin> <title> <content> [new]   a general notice; a notice query (53) gets
//                                                the notices of ids above its lastExitNotifyId (54)
//   newnotice <count>                            after each login, a new-notice push (52)
//   points <total>                               after each login, the balance (110)
//   pointchange <action> <delta> <total>         after each login, a change of it (111)
//   mall <count>                                 goods 1..count; a mall query (112) gets its page (113)
//   consignee <rtCode>                           the code of every consignee reply (115 to 121)
//   exchange <rtCode>                            the code of the exchange reply (123)
//   ("_" in a title or content stands for a space, "-" for the empty text)
#include <cstdint>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

struct SimNotice
{
    int64_t id = 0;
    int32_t begin = 0;
    std::string title;
    std::string content;
    bool isNew = false;
};

class SimContent
{
public:
    // The replies of a request, and a log line naming what was asked; false when the model
    // has no answer for the id.
    bool Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out, std::string& note) const;
    // What a successful login is followed by.
    void AfterLogin(std::vector<SimFrame>& out) const;

    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsContentLine(const std::string& word)
    {
        return word == "notice" || word == "newnotice" || word == "points" || word == "pointchange" || word == "mall" ||
               word == "consignee" || word == "exchange";
    }

private:
    std::vector<SimNotice> m_Notices;
    int32_t m_NewNoticeCount = -1;
    bool m_HasPoints = false;
    int64_t m_Points = 0;
    struct Change
    {
        int32_t action;
        int64_t delta;
        int64_t total;
    };
    std::vector<Change> m_Changes;
    int32_t m_MallCount = 0;
    int32_t m_ConsigneeCode = 1;
    int32_t m_ExchangeCode = 0;
};

} // namespace AppServerSim
