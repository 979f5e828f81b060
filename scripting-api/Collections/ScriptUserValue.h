#pragma once
// A script-side value of the kinds notification user info holds: a Hashtable (entries in
// insertion order, any key), an ArrayList, a string, a boxed Byte, a DateTime, and the five
// boxed number types. kOther stands for any other script object, which no conversion takes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ScriptUserValue
{
    enum class Type
    {
        kNull,
        kHashtable,
        kArrayList,
        kString,
        kByte,
        kDateTime,
        kBoolean,
        kInt32,
        kInt64,
        kSingle,
        kDouble,
        kOther,
    };
    enum class DateTimeKind
    {
        kUnspecified,
        kUtc,
        kLocal,
    };
    using Entry = std::pair<ScriptUserValue, ScriptUserValue>;

    Type type = Type::kNull;
    bool boolean = false;
    int64_t integer = 0; // Byte, Int32, Int64; DateTime ticks
    float single = 0;
    double real = 0;
    DateTimeKind dateKind = DateTimeKind::kUnspecified;
    std::string text;
    std::vector<ScriptUserValue> items;
    std::vector<Entry> entries;

    static ScriptUserValue Hashtable() { return Make(Type::kHashtable); }
    static ScriptUserValue ArrayList(std::vector<ScriptUserValue> items = {})
    {
        ScriptUserValue v = Make(Type::kArrayList);
        v.items = std::move(items);
        return v;
    }
    static ScriptUserValue String(std::string text)
    {
        ScriptUserValue v = Make(Type::kString);
        v.text = std::move(text);
        return v;
    }
    static ScriptUserValue Byte(uint8_t value) { return Integer(Type::kByte, value); }
    static ScriptUserValue Int32(int32_t value) { return Integer(Type::kInt32, value); }
    static ScriptUserValue Int64(int64_t value) { return Integer(Type::kInt64, value); }
    static ScriptUserValue Boolean(bool value)
    {
        ScriptUserValue v = Make(Type::kBoolean);
        v.boolean = value;
        return v;
    }
    static ScriptUserValue Single(float value)
    {
        ScriptUserValue v = Make(Type::kSingle);
        v.single = value;
        return v;
    }
    static ScriptUserValue Double(double value)
    {
        ScriptUserValue v = Make(Type::kDouble);
        v.real = value;
        return v;
    }
    static ScriptUserValue DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::kUnspecified)
    {
        ScriptUserValue v = Integer(Type::kDateTime, ticks);
        v.dateKind = kind;
        return v;
    }
    static ScriptUserValue Other() { return Make(Type::kOther); }

    // Hashtable.Add: a repeated key is the script's ArgumentException, as in the runtime.
    void Add(ScriptUserValue key, ScriptUserValue value);
    // ArrayList.Add.
    void Add(ScriptUserValue item) { items.push_back(std::move(item)); }
    // The value under a string key, or null.
    const ScriptUserValue* Find(const std::string& key) const;

    bool operator==(const ScriptUserValue& other) const;

private:
    static ScriptUserValue Make(Type type)
    {
        ScriptUserValue v;
        v.type = type;
        return v;
    }
    static ScriptUserValue Integer(Type type, int64_t value)
    {
        ScriptUserValue v = Make(type);
        v.integer = value;
        return v;
    }
};
