#include "LogicCpp/Network/BufAdjustMgr.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
constexpr size_t kLineArea = 255; // characters a line may hold after spaces are dropped
constexpr long long kMaxPosition = 0x7FFF;

short Narrow16(unsigned int value)
{
    return static_cast<short>(static_cast<unsigned short>(value));
}

// The first position an insert or delete touches, or a copy reads.
short OperStart(const IStOperInfo& oper)
{
    switch (oper.type)
    {
    case kStOperInsert:
        return static_cast<const StInsertInfo&>(oper).beginIndex;
    case kStOperDelete:
        return static_cast<const StDelInfo&>(oper).beginIndex;
    case kStOperCopy:
        return static_cast<const StCopyInfo&>(oper).fromIndex;
    default:
        return 0;
    }
}

const std::string* Find(const std::map<std::string, std::string>& keys, const std::string& key)
{
    auto found = keys.find(key);
    return found != keys.end() ? &found->second : nullptr;
}
} // namespace

void BufAdjustMgr::ParseInfo(const std::string& text)
{
    m_RecvRules.clear();
    m_SendRules.clear();
    m_Text = text;

    short sectionId = 0;
    KeyMap keys;
    std::string line;
    bool overlong = false;
    bool reportedOverlong = false;
    auto flushLine = [&]
    {
        if (overlong)
        {
            // Past the line area: the line is dropped rather than cut into a different pair.
            if (!reportedOverlong)
                Singleton<LogModule>::Instance()->Error("gamenetbufadjust: line over %u characters skipped",
                                                        static_cast<unsigned>(kLineArea));
            reportedOverlong = true;
        }
        else if (size_t eq = line.find('='); eq != std::string::npos)
            keys.emplace(line.substr(0, eq), line.substr(eq + 1));
        line.clear();
        overlong = false;
    };

    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        const char c = text[i];
        if (c == '\n' || c == '/')
        {
            flushLine();
            if (c == '/')
            {
                // A comment runs to the first line feed two or more characters on.
                size_t end = i + 2 < n ? text.find('\n', i + 2) : std::string::npos;
                i = end != std::string::npos ? end + 1 : i + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (c == '[')
        {
            if (sectionId != 0 && !keys.empty())
            {
                GenInfo(sectionId, keys);
                keys.clear();
            }
            line.clear();
            overlong = false;
            const size_t close = text.find(']', i + 1);
            if (close == std::string::npos)
            {
                sectionId = 0; // nothing after an unclosed header forms an operation
                i = n;
                break;
            }
            std::string header;
            for (size_t k = i + 1; k < close; ++k)
            {
                if (text[k] != ' ' && text[k] != '\r')
                    header += text[k];
            }
            sectionId = header.size() <= kLineArea ? Narrow16(SaftyAtoi(header)) : 0;
            i = close + 1;
            continue;
        }
        if (c != ']' && c != ' ' && c != '\r')
        {
            if (line.size() < kLineArea)
                line += c;
            else
                overlong = true;
        }
        ++i;
    }
    if (!line.empty() || overlong)
        flushLine();
    if (sectionId != 0 && !keys.empty())
        GenInfo(sectionId, keys);
}

void BufAdjustMgr::GenInfo(short id, const KeyMap& keys)
{
    const std::string* direct = Find(keys, "direct");
    RuleMap& rules = direct != nullptr && *direct == "1" ? m_SendRules : m_RecvRules;
    const std::string* type = Find(keys, "type");
    if (type == nullptr)
        return;
    StOperList& list = rules[id];
    switch (Narrow16(SaftyAtoi(*type)))
    {
    case kStOperInsert:
        list.push_back(ParseInsertOper(keys, ""));
        break;
    case kStOperDelete:
        list.push_back(ParseDelOper(keys, ""));
        break;
    case kStOperCopy:
        list.push_back(ParseCopyOper(keys, ""));
        break;
    case kStOperLoop:
        list.push_back(ParseForOper(keys));
        break;
    default:
        break; // the id's entry exists all the same
    }
}

const StOperList* BufAdjustMgr::GetRuleList(short id, NetMsgDirect direction) const
{
    const RuleMap& rules = direction == Send ? m_SendRules : m_RecvRules;
    auto found = rules.find(id);
    return found != rules.end() ? &found->second : nullptr;
}

void BufAdjustMgr::AdjustBuf(short id, NetMsgDirect direction, unsigned char* buffer, short capacity, short& length)
{
    if (direction != Receive && direction != Send)
        return;
    const StOperList* list = GetRuleList(id, direction);
    if (list == nullptr)
        return;
    if (buffer == nullptr || capacity < 0 || length < 0 || length > capacity)
    {
        Singleton<LogModule>::Instance()->Error("AdjustBuf refused, Id:%d, Capacity:%d, Length:%d", id, capacity,
                                                length);
        return;
    }
    m_Buf = buffer;
    m_Capacity = capacity;
    m_Length = length;
    m_Id = id;
    m_Budget = static_cast<long long>(kWorkPerCapacityByte) * capacity;
    m_BudgetSpent = false;
    for (const std::unique_ptr<IStOperInfo>& info : *list)
    {
        if (info->type == kStOperLoop)
            OperFor(static_cast<const STForInfo&>(*info));
        else
            Apply(*info, 0);
    }
    length = static_cast<short>(m_Length);
    m_Buf = nullptr;
}

// Positions are worked out in wide integers: an operation whose positions or lengths leave
// 0 to 32767 is refused, as is one that would touch a byte past the capacity.
bool BufAdjustMgr::Spend(long long bytes)
{
    // Every operation costs at least one unit, so rounds that move nothing are counted too.
    const long long cost = bytes + 1;
    if (!m_BudgetSpent && cost <= m_Budget)
    {
        m_Budget -= cost;
        return true;
    }
    if (!m_BudgetSpent)
        Singleton<LogModule>::Instance()->Error("AdjustBuf work limit reached, Id:%d, Capacity:%d; the remaining "
                                                "operations are refused",
                                                m_Id, m_Capacity);
    m_BudgetSpent = true;
    return false;
}

bool BufAdjustMgr::OperInsert(const StInsertInfo& oper, long long shift)
{
    const long long b = oper.beginIndex + shift, l = oper.len;
    if (b < 0 || b > kMaxPosition || l < 0 || b + l > m_Capacity || m_Length + l > m_Capacity)
        return false;
    // Moved tail or zeroed gap, then the inserted bytes.
    if (!Spend((m_Length > b ? m_Length - b : b - m_Length) + l))
        return false;
    if (m_Length > b)
        memmove(m_Buf + b + l, m_Buf + b, static_cast<size_t>(m_Length - b));
    else if (m_Length < b)
        memset(m_Buf + m_Length, 0, static_cast<size_t>(b - m_Length)); // no stale bytes in the gap
    for (long long k = 0; k < l; ++k)
    {
        // The value gives four bytes; longer inserts are padded with zeros.
        m_Buf[b + k] = k < 4 ? static_cast<unsigned char>(static_cast<unsigned int>(oper.value) >> (8 * k)) : 0;
    }
    m_Length += static_cast<int>(l);
    return true;
}

bool BufAdjustMgr::OperDel(const StDelInfo& oper, long long shift)
{
    const long long b = oper.beginIndex + shift, l = oper.len;
    if (b < 0 || b > kMaxPosition || l < 0 || b + l > m_Length || !Spend(m_Length - b - l))
        return false;
    memmove(m_Buf + b, m_Buf + b + l, static_cast<size_t>(m_Length - b - l));
    m_Length -= static_cast<int>(l);
    return true;
}

bool BufAdjustMgr::OperCopy(const StCopyInfo& oper, long long shift)
{
    const long long f = oper.fromIndex + shift, t = oper.toIndex + shift, l = oper.len;
    if (f < 0 || t < 0 || f > kMaxPosition || t > kMaxPosition || l < 0 || f + l > m_Length || f + l > m_Capacity ||
        t + l >= m_Capacity || !Spend(l))
        return false;
    memmove(m_Buf + t, m_Buf + f, static_cast<size_t>(l));
    return true;
}

bool BufAdjustMgr::Apply(const IStOperInfo& oper, long long shift)
{
    switch (oper.type)
    {
    case kStOperInsert:
        return OperInsert(static_cast<const StInsertInfo&>(oper), shift);
    case kStOperDelete:
        return OperDel(static_cast<const StDelInfo&>(oper), shift);
    case kStOperCopy:
        return OperCopy(static_cast<const StCopyInfo&>(oper), shift);
    default:
        return false;
    }
}

int BufAdjustMgr::GetValue(const StGetValueInfo& info) const
{
    const int b = info.beginIndex, l = info.len;
    if (b < 0 || l < 0 || b + l > m_Length)
        return 0;
    unsigned int value = 0;
    const int bytes = l < 4 ? l : 4;
    for (int k = 0; k < bytes; ++k)
        value |= static_cast<unsigned int>(m_Buf[b + k]) << (8 * k);
    return static_cast<int>(value);
}

void BufAdjustMgr::OperFor(const STForInfo& loop)
{
    if (loop.inner == nullptr)
        return;
    const int count = GetValue(loop.count);
    if (count < 1)
        return;
    // No real list has more entries than the buffer has bytes; the bound keeps a forged count
    // from spinning for billions of rounds.
    const int rounds = count < m_Capacity ? count : m_Capacity;
    for (int i = 0; i < rounds; ++i)
    {
        const long long shift = loop.beginIndex + static_cast<long long>(i) * loop.step;
        const long long start = shift + OperStart(*loop.inner);
        // Once the entries run past the largest position they never come back.
        if ((loop.step > 0 && start > kMaxPosition) || (loop.step < 0 && start < 0) || m_BudgetSpent)
            break;
        Apply(*loop.inner, shift);
    }
}

} // namespace LogicCpp
