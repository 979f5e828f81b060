#include "Platform/Application/PlatformValue.h"

PlatformValue::PlatformValue(bool value) : m_Kind(Kind::kBool), m_Bool(value) {}
PlatformValue::PlatformValue(int64_t value) : m_Kind(Kind::kInt), m_Int(value) {}
PlatformValue::PlatformValue(double value) : m_Kind(Kind::kReal), m_Real(value) {}
PlatformValue::PlatformValue(const char* text) : m_Kind(Kind::kText), m_Text(text ? text : "") {}
PlatformValue::PlatformValue(std::string text) : m_Kind(Kind::kText), m_Text(std::move(text)) {}
PlatformValue::PlatformValue(Array items) : m_Kind(Kind::kArray), m_Array(std::move(items)) {}
PlatformValue::PlatformValue(Dictionary entries) : m_Kind(Kind::kDictionary), m_Dictionary(std::move(entries)) {}

PlatformValue PlatformValue::Bytes(std::vector<uint8_t> bytes)
{
    PlatformValue value;
    value.m_Kind = Kind::kBytes;
    value.m_Text.assign(bytes.begin(), bytes.end());
    return value;
}

bool PlatformValue::AsBool(bool fallback) const
{
    if (m_Kind == Kind::kBool)
        return m_Bool;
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
    if (m_Kind == Kind::kInt)
        return static_cast<double>(m_Int);
    return fallback;
}

const std::string& PlatformValue::AsText() const
{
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
    if (m_Kind != Kind::kDictionary)
        *this = PlatformValue(Dictionary{});
    for (Entry& entry : m_Dictionary)
    {
        if (entry.first == key)
        {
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
        return m_Int == other.m_Int;
    case Kind::kReal:
        return m_Real == other.m_Real;
    case Kind::kText:
    case Kind::kBytes:
        return m_Text == other.m_Text;
    case Kind::kArray:
        return m_Array == other.m_Array;
    case Kind::kDictionary:
        return m_Dictionary == other.m_Dictionary;
    }
    return false;
}
