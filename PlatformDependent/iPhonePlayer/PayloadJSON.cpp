/*
 * Turns JSON payload text into a platform value in two steps: a parse into a document, then a
 * recursive conversion. Size, syntax and depth are checked in that order, and a failure of any of
 * them leaves the result null, with a message if the caller asked for one.
 */
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"

#include "Runtime/JSONSerialize/JSONAllocator.h"

#include <rapidjson/error/en.h>

namespace
{
bool Convert(const JSONValue& json, int depth, PlatformValue& out)
{
    // The root is level 1 and scalars count too, so [[1]] reaches level 3. This also bounds the
    // recursion.
    if (depth > kMaxPayloadDepth)
        return false;
    switch (json.GetType())
    {
    case rapidjson::kNullType:
        out = PlatformValue();
        return true;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        out = PlatformValue(json.GetBool());
        return true;
    case rapidjson::kStringType:
        // Passing the length keeps zero characters inside a string.
        out = PlatformValue(std::string(json.GetString(), json.GetStringLength()));
        return true;
    case rapidjson::kNumberType:
        // Whole numbers that fit 64 signed bits stay exact; 5.0 and 9223372036854775808 become
        // reals.
        if (json.IsInt64())
            out = PlatformValue(static_cast<int64_t>(json.GetInt64()));
        else
            out = PlatformValue(json.GetDouble());
        return true;
    case rapidjson::kArrayType:
    {
        PlatformValue::Array items;
        items.reserve(json.Size());
        for (const JSONValue& item : json.GetArray())
        {
            // The element is converted in place; nested calls fill their own arrays, so this
            // reference stays valid.
            items.emplace_back();
            if (!Convert(item, depth + 1, items.back()))
                return false;
        }
        out = PlatformValue(std::move(items));
        return true;
    }
    case rapidjson::kObjectType:
    {
        PlatformValue dictionary(PlatformValue::Dictionary{});
        for (const auto& member : json.GetObject())
        {
            PlatformValue item;
            if (!Convert(member.value, depth + 1, item))
                return false;
            // A repeated member keeps its first place and its last value.
            dictionary.Set(std::string(member.name.GetString(), member.name.GetStringLength()), std::move(item));
        }
        out = std::move(dictionary);
        return true;
    }
    }
    return false;
}
} // namespace

bool PlatformValueFromJSON(std::string_view text, PlatformValue& value, std::string* error)
{
    // Cleared first, so a failed call never leaves the caller's old value behind.
    value = PlatformValue();
    if (text.size() > kMaxPayloadBytes)
    {
        if (error)
            *error = "payload of " + std::to_string(text.size()) + " bytes is larger than allowed";
        return false;
    }
    // The length goes to the parser, so the text needs no terminator.
    JSONDocument document;
    // Iterative: a deeply nested text cannot exhaust the stack before the depth check sees it.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError())
    {
        if (error)
            *error = std::string("malformed payload: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                     " at offset " + std::to_string(document.GetErrorOffset());
        return false;
    }
    // A separate value keeps a half-converted payload from reaching the caller.
    PlatformValue converted;
    if (!Convert(document, 1, converted))
    {
        if (error)
            *error = "payload nests deeper than " + std::to_string(kMaxPayloadDepth) + " levels";
        return false;
    }
    value = std::move(converted);
    return true;
}
