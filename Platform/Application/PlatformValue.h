#pragma once
// A value tree for notification user info, launch options and payloads: null, booleans,
// integers, reals, texts, byte strings, dates, arrays and dictionaries (keys kept in insertion
// order, as the payloads that arrive over the wire list them). Numbers keep the one-character
// type code of the platform's boxed numbers ("c" bool, "i" 32-bit, "q" 64-bit, "f" float,
// "d" double), since receivers choose the script type by it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlatformValue
{
public:
    enum class Kind
    {
        kNull,
        kBool,
        kInt,
        kReal,
        kText,
        kBytes,
        kDate, // seconds since 2001-01-01 00:00 UTC
        kArray,
        kDictionary,
    };
    using Array = std::vector<PlatformValue>;
    using Entry = std::pair<std::string, PlatformValue>;
    using Dictionary = std::vector<Entry>;

    PlatformValue() = default;
    PlatformValue(bool value);
    PlatformValue(int value) : PlatformValue(static_cast<int64_t>(value)) {}
    PlatformValue(int64_t value);
    PlatformValue(double value);
    PlatformValue(const char* text);
    PlatformValue(std::string text);
    PlatformValue(Array items);
    PlatformValue(Dictionary entries);
    static PlatformValue Bytes(std::vector<uint8_t> bytes);
    static PlatformValue Date(double secondsSinceReferenceDate);
    static PlatformValue Int32(int32_t value);
    static PlatformValue Float(float value);
    // A number with any other type code ("s", "Q", ...), as a foreign payload may carry.
    static PlatformValue Number(int64_t value, const char* typeCode);

    Kind GetKind() const { return m_Kind; }
    bool IsNull() const { return m_Kind == Kind::kNull; }
    // Conversions answer the fallback for a value of another kind.
    bool AsBool(bool fallback = false) const;
    int64_t AsInt(int64_t fallback = 0) const;
    double AsReal(double fallback = 0.0) const;
    const std::string& AsText() const; // texts and byte strings; empty otherwise
    double AsDate(double fallback = 0.0) const;
    // Booleans and numbers: the type code; empty for other kinds.
    const char* NumberType() const;
    const Array& AsArray() const; // empty unless an array
    const Dictionary& AsDictionary() const;

    // Dictionaries: the value under a key, or null when absent (or not a dictionary).
    const PlatformValue* Find(const std::string& key) const;
    // Replaces the value under the key or appends it; turns a non-dictionary into one.
    void Set(const std::string& key, PlatformValue value);
    void Append(PlatformValue value); // turns a non-array into one

    bool operator==(const PlatformValue& other) const;
    bool operator!=(const PlatformValue& other) const { return !(*this == other); }

private:
    Kind m_Kind = Kind::kNull;
    bool m_Bool = false;
    int64_t m_Int = 0;
    double m_Real = 0.0;
    char m_NumberType[4] = {};
    std::string m_Text;
    Array m_Array;
    Dictionary m_Dictionary;
};

// The value's text form as the platform describes it: a text unchanged, an integer in decimal
// digits, a boolean as 1 or 0, a real in the shortest form that reads back the same; other
// kinds as their data description or an empty text for null.
std::string PlatformValueDescription(const PlatformValue& value);
