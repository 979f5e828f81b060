/*
 * Stores, compares and prints one node of a value tree, where m_Kind decides which member carries
 * the content. Texts and byte strings share m_Text, and reals and dates share m_Real, so each
 * accessor checks the kind before it reads. A mismatch yields the caller's fallback or a shared
 * empty object, never an error. Set and Append change the node's kind when it does not fit. The
 * description function recurses through the public accessors for arrays and dictionaries.
 */
#include "Platform/Application/PlatformValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The braces zero the rest of m_NumberType, so the code is a terminated string that strcmp can
// read.
PlatformValue::PlatformValue(bool value) : m_Kind(Kind::kBool), m_Bool(value), m_NumberType{'c'} {}
PlatformValue::PlatformValue(int64_t value) : m_Kind(Kind::kInt), m_Int(value), m_NumberType{'q'} {}
PlatformValue::PlatformValue(double value) : m_Kind(Kind::kReal), m_Real(value), m_NumberType{'d'} {}
// A null pointer becomes an empty text, not a null value: the kind is kText either way.
PlatformValue::PlatformValue(const char* text) : m_Kind(Kind::kText), m_Text(text ? text : "") {}
PlatformValue::PlatformValue(std::string text) : m_Kind(Kind::kText), m_Text(std::move(text)) {}
PlatformValue::PlatformValue(Array items) : m_Kind(Kind::kArray), m_Array(std::move(items)) {}
PlatformValue::PlatformValue(Dictionary entries) : m_Kind(Kind::kDictionary), m_Dictionary(std::move(entries)) {}

PlatformValue PlatformValue::Bytes(std::vector<uint8_t> bytes)
{
    PlatformValue value;
    value.m_Kind = Kind::kBytes;
    // The bytes are kept in a std::string with an explicit length, so zero bytes inside survive.
    value.m_Text.assign(bytes.begin(), bytes.end());
    return value;
}

PlatformValue PlatformValue::Date(double secondsSinceReferenceDate)
{
    PlatformValue value;
    value.m_Kind = Kind::kDate;
    value.m_Real = secondsSinceReferenceDate;
    return value;
}

PlatformValue PlatformValue::Int32(int32_t value)
{
    // The cast selects the 64-bit constructor; its 'q' is then overwritten, while the kind stays
    // kInt.
    PlatformValue number(static_cast<int64_t>(value));
    number.m_NumberType[0] = 'i';
    return number;
}

PlatformValue PlatformValue::Float(float value)
{
    PlatformValue number(static_cast<double>(value));
    number.m_NumberType[0] = 'f';
    return number;
}

PlatformValue PlatformValue::Number(int64_t value, const char* typeCode)
{
    PlatformValue number(value);
    // Clearing drops the constructor's 'q' and leaves a terminator after the at most three
    // characters copied: "abcd" is kept as "abc", and a null code as the empty string.
    std::memset(number.m_NumberType, 0, sizeof(number.m_NumberType));
    if (typeCode != nullptr)
        std::strncpy(number.m_NumberType, typeCode, sizeof(number.m_NumberType) - 1);
    return number;
}

const char* PlatformValue::NumberType() const
{
    return m_NumberType;
}

double PlatformValue::AsDate(double fallback) const
{
    return m_Kind == Kind::kDate ? m_Real : fallback;
}

bool PlatformValue::AsBool(bool fallback) const
{
    if (m_Kind == Kind::kBool)
        return m_Bool;
    // Only integers convert here: a real or a text, even "1", gives the fallback.
    if (m_Kind == Kind::kInt)
        return m_Int != 0;
    return fallback;
}

int64_t PlatformValue::AsInt(int64_t fallback) const
{
    if (m_Kind == Kind::kInt)
        return m_Int;
    if (m_Kind == Kind::kBool)
        return m_Bool ? 1 : 0;
    return fallback;
}

double PlatformValue::AsReal(double fallback) const
{
    if (m_Kind == Kind::kReal)
        return m_Real;
    // Booleans give the fallback here, unlike in AsInt. Integers beyond 2^53 in magnitude may be
    // rounded.
    if (m_Kind == Kind::kInt)
        return static_cast<double>(m_Int);
    return fallback;
}

const std::string& PlatformValue::AsText() const
{
    // Static, because the returned reference must outlive the call.
    static const std::string kEmpty;
    return m_Kind == Kind::kText || m_Kind == Kind::kBytes ? m_Text : kEmpty;
}

const PlatformValue::Array& PlatformValue::AsArray() const
{
    static const Array kEmpty;
    return m_Kind == Kind::kArray ? m_Array : kEmpty;
}

const PlatformValue::Dictionary& PlatformValue::AsDictionary() const
{
    static const Dictionary kEmpty;
    return m_Kind == Kind::kDictionary ? m_Dictionary : kEmpty;
}

// A linear scan. The pointer refers into m_Dictionary, so a later Set that appends a key may
// invalidate it.
const PlatformValue* PlatformValue::Find(const std::string& key) const
{
    if (m_Kind != Kind::kDictionary)
        return nullptr;
    for (const Entry& entry : m_Dictionary)
    {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

void PlatformValue::Set(const std::string& key, PlatformValue value)
{
    // Whatever the value held before, its type code included, is discarded here.
    if (m_Kind != Kind::kDictionary)
        *this = PlatformValue(Dictionary{});
    for (Entry& entry : m_Dictionary)
    {
        if (entry.first == key)
        {
            // Assigned in place, so a replaced key keeps its position in the order.
            entry.second = std::move(value);
            return;
        }
    }
    m_Dictionary.emplace_back(key, std::move(value));
}

void PlatformValue::Append(PlatformValue value)
{
    if (m_Kind != Kind::kArray)
        *this = PlatformValue(Array{});
    m_Array.push_back(std::move(value));
}

bool PlatformValue::operator==(const PlatformValue& other) const
{
    if (m_Kind != other.m_Kind)
        return false;
    switch (m_Kind)
    {
    case Kind::kNull:
        return true;
    case Kind::kBool:
        return m_Bool == other.m_Bool;
    case Kind::kInt:
        // The type code counts: Int32(5) differs from a 64-bit 5, although AsInt answers 5 for
        // both.
        return m_Int == other.m_Int && std::strcmp(m_NumberType, other.m_NumberType) == 0;
    case Kind::kReal:
        return m_Real == other.m_Real && std::strcmp(m_NumberType, other.m_NumberType) == 0;
    case Kind::kDate:
        return m_Real == other.m_Real;
    case Kind::kText:
    case Kind::kBytes:
        return m_Text == other.m_Text;
    case Kind::kArray:
        return m_Array == other.m_Array;
    case Kind::kDictionary:
        // Entries are compared pair by pair in order, so the same keys inserted in another order
        // are unequal.
        return m_Dictionary == other.m_Dictionary;
    }
    return false;
}

std::string PlatformValueDescription(const PlatformValue& value)
{
    switch (value.GetKind())
    {
    case PlatformValue::Kind::kText:
        return value.AsText();
    case PlatformValue::Kind::kBool:
        return value.AsBool() ? "1" : "0";
    case PlatformValue::Kind::kInt:
        return std::to_string(value.AsInt());
    case PlatformValue::Kind::kReal:
    case PlatformValue::Kind::kDate:
    {
        // AsReal would answer its fallback for a date, so each kind needs its own accessor.
        const double real = value.GetKind() == PlatformValue::Kind::kDate ? value.AsDate() : value.AsReal();
        char text[32];
        // Tries ever more digits until the text reads back equal: 2.5 prints as "2" with one
        // digit, which fails, then as "2.5". Seventeen digits suffice for every finite double; a
        // NaN never compares equal and simply uses the last attempt.
        for (int precision = 1; precision <= 17; ++precision)
        {
            std::snprintf(text, sizeof(text), "%.*g", precision, real);
            if (std::strtod(text, nullptr) == real)
                break;
        }
        return text;
    }
    case PlatformValue::Kind::kBytes:
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string text = "<";
        const std::string& bytes = value.AsText();
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Groups of four bytes are set apart: 01 02 03 04 05 becomes "<01020304 05>".
            if (i > 0 && i % 4 == 0)
                text += ' ';
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
        return text + ">";
    }
    case PlatformValue::Kind::kArray:
    {
        std::string text = "(";
        for (const PlatformValue& item : value.AsArray())
            text += (text.size() > 1 ? ", " : "") + PlatformValueDescription(item);
        return text + ")";
    }
    case PlatformValue::Kind::kDictionary:
    {
        std::string text = "{";
        // Keys and nested texts are written without quotes or escapes, as in "{a = 1; b = x}", so
        // the result cannot be parsed back reliably.
        for (const PlatformValue::Entry& entry : value.AsDictionary())
            text += (text.size() > 1 ? "; " : "") + entry.first + " = " + PlatformValueDescription(entry.second);
        return text + "}";
    }
    case PlatformValue::Kind::kNull:
        break;
    }
    return std::string();
}
