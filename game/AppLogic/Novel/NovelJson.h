// Reading the novel service's replies: every member is read through its text form and parsed as
// the field's number type; an absent member or one whose text does not parse reads as 0 (or the
// empty text). Replies are parsed iteratively, so nesting depth costs no stack.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AppLogic::Novel::Json
{
// The text form of a member: a string as it is, a number in decimal, true/false; empty for
// absent members, null, arrays and objects.
std::string TextOf(const rapidjson::Value& object, const char* name);
uint32_t U32Of(const rapidjson::Value& object, const char* name);
uint16_t U16Of(const rapidjson::Value& object, const char* name);

// The text a number parse reads: without surrounding blanks and one leading '+', as the
// service's own number parsers accept them.
std::string_view NumberText(const std::string& text);
// Every occurrence of from replaced by to, left to right, never inside a replacement.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
// Decimal text as the type; nullopt-free: 0 when it does not parse or does not fit.
uint32_t ParseU32(const std::string& text);
uint16_t ParseU16(const std::string& text);
int32_t ParseI32(const std::string& text);
int64_t ParseI64(const std::string& text);

// The reply's error code (0 when the member is absent or does not parse).
int32_t ErrorCodeOf(const rapidjson::Value& reply);
// The data member, null when absent.
const rapidjson::Value* DataOf(const rapidjson::Value& reply);

// Parses text into document; false for invalid JSON and for text above maxBytes.
bool Parse(const std::string& text, rapidjson::Document& document, size_t maxBytes);
// A JSON object with one string member per entry, in order.
std::string WriteObject(const std::vector<std::pair<std::string, std::string>>& members);
} // namespace AppLogic::Novel::Json
