/*
 * Turns JSON members into numbers by way of text, so that 12 and "12" read alike. TextOf produces
 * the text, NumberText trims it and ParseNumber converts it, with 0 standing for every failure.
 * Parse and WriteObject handle whole documents at either end.
 */
#include "game/AppLogic/Novel/NovelJson.h"

#include "game/AppLogic/Novel/NovelNames.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstdio>
#include <limits>

namespace AppLogic::Novel::Json
{
namespace
{
template<class T>
T ParseNumber(const std::string& text)
{
    // The view points into text, which must outlive the parse.
    const std::string_view digits = NumberText(text);
    T value{};
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Partial and out-of-range input both give 0, with no truncation: as uint16_t, "70000" gives
    // 0, as do "12a" and "-1".
    if (error != std::errc() || stop != digits.data() + digits.size() || digits.empty())
        return T{};
    return value;
}
} // namespace

std::string_view NumberText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // from_chars rejects a leading '+', so it is dropped here: " +42 " becomes "42". The returned
    // view is valid only as long as the caller's string.
    if (begin < end && text[begin] == '+')
        ++begin;
    return std::string_view(text).substr(begin, end - begin);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text matches at every position, so the loop below would not end.
    if (from.empty())
        return;
    // Resumes behind the inserted text, so replacing "a" by "aa" in "aaa" ends with six letters
    // instead of looping.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string TextOf(const rapidjson::Value& object, const char* name)
{
    // FindMember may only be called on an object.
    if (!object.IsObject())
        return std::string();
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd())
        return std::string();
    const rapidjson::Value& value = found->value;
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    // Non-negative integers are caught here, negative ones by the next test. Both come before the
    // double case, so large integers keep all their digits.
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    if (value.IsDouble())
    {
        char buffer[32];
        // A whole double such as 5.0 becomes "5" and still parses as an integer, while 5.5 keeps
        // its fraction and the integer parsers read it as 0.
        const auto [stop, error] = std::to_chars(buffer, buffer + sizeof buffer, value.GetDouble());
        return error == std::errc() ? std::string(buffer, stop) : std::string();
    }
    if (value.IsBool())
        return value.GetBool() ? "true" : "false";
    return std::string();
}

uint32_t ParseU32(const std::string& text)
{
    return ParseNumber<uint32_t>(text);
}

uint16_t ParseU16(const std::string& text)
{
    return ParseNumber<uint16_t>(text);
}

int32_t ParseI32(const std::string& text)
{
    return ParseNumber<int32_t>(text);
}

int64_t ParseI64(const std::string& text)
{
    return ParseNumber<int64_t>(text);
}

uint32_t U32Of(const rapidjson::Value& object, const char* name)
{
    return ParseU32(TextOf(object, name));
}

uint16_t U16Of(const rapidjson::Value& object, const char* name)
{
    return ParseU16(TextOf(object, name));
}

int32_t ErrorCodeOf(const rapidjson::Value& reply)
{
    // A reply without the member gives the same 0 as one that carries a 0.
    return ParseI32(TextOf(reply, Names::kErrorCode));
}

const rapidjson::Value* DataOf(const rapidjson::Value& reply)
{
    if (!reply.IsObject())
        return nullptr;
    const auto found = reply.FindMember(Names::kData);
    // The pointer refers into the reply and lives only as long as it does. A member that holds
    // JSON null gives a non-null pointer.
    return found == reply.MemberEnd() ? nullptr : &found->value;
}

bool Parse(const std::string& text, rapidjson::Document& document, size_t maxBytes)
{
    // Tested before parsing, so an oversized text leaves document untouched.
    if (text.size() > maxBytes)
        return false;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

std::string WriteObject(const std::vector<std::pair<std::string, std::string>>& members)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members)
    {
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        // Values are written as strings even when they look like numbers: the pair id, 7 gives
        // {"id":"7"}. The writer does the escaping, and duplicate names are not merged.
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}
} // namespace AppLogic::Novel::Json
