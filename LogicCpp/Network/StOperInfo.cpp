#include "LogicCpp/Network/StOperInfo.h"

namespace LogicCpp
{

namespace
{
short OperNarrow16(unsigned int value)
{
    return static_cast<short>(static_cast<unsigned short>(value));
}

unsigned int OperNumber(const StOperKeys& keys, const std::string& key)
{
    auto found = keys.find(key);
    return found != keys.end() ? SaftyAtoi(found->second) : 0u;
}

short OperShort(const StOperKeys& keys, const std::string& key)
{
    return OperNarrow16(OperNumber(keys, key));
}
} // namespace

unsigned int SaftyAtoi(const std::string& text)
{
    unsigned int value = 0;
    if (text.size() >= 3 && text[0] == '0' && text[1] == 'x')
    {
        for (size_t i = 2; i < text.size(); ++i)
        {
            const char c = text[i];
            unsigned int digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return 0;
            value = value * 16u + digit;
        }
        return value;
    }
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::unique_ptr<StInsertInfo> ParseInsertOper(const StOperKeys& keys, const std::string& prefix)
{
    auto oper = std::make_unique<StInsertInfo>();
    oper->beginIndex = OperShort(keys, prefix + "beginindex");
    oper->len = OperShort(keys, prefix + "len");
    oper->value = static_cast<int>(OperNumber(keys, prefix + "value"));
    return oper;
}

std::unique_ptr<StDelInfo> ParseDelOper(const StOperKeys& keys, const std::string& prefix)
{
    auto oper = std::make_unique<StDelInfo>();
    oper->beginIndex = OperShort(keys, prefix + "beginindex");
    oper->len = OperShort(keys, prefix + "len");
    return oper;
}

std::unique_ptr<StCopyInfo> ParseCopyOper(const StOperKeys& keys, const std::string& prefix)
{
    auto oper = std::make_unique<StCopyInfo>();
    oper->fromIndex = OperShort(keys, prefix + "frombeginindex");
    oper->toIndex = OperShort(keys, prefix + "tobeginindex");
    oper->len = OperShort(keys, prefix + "len");
    return oper;
}

std::unique_ptr<STForInfo> ParseForOper(const StOperKeys& keys)
{
    auto loop = std::make_unique<STForInfo>();
    loop->beginIndex = OperShort(keys, "beginindex");
    loop->step = OperShort(keys, "step");
    loop->count.beginIndex = OperShort(keys, "loopcountbeginindex");
    loop->count.len = OperShort(keys, "loopcountlen");
    if (keys.find("subtype") == keys.end())
        return loop;
    switch (OperShort(keys, "subtype"))
    {
    case kStOperInsert:
        loop->inner = ParseInsertOper(keys, "sub");
        break;
    case kStOperDelete:
        loop->inner = ParseDelOper(keys, "sub");
        break;
    case kStOperCopy:
        loop->inner = ParseCopyOper(keys, "sub");
        break;
    default:
        break;
    }
    return loop;
}

} // namespace LogicCpp
