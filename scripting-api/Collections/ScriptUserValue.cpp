#include "scripting-api/Collections/ScriptUserValue.h"

#include "Platform/ManagedRuntime/Corlib.h"

void ScriptUserValue::Add(ScriptUserValue key, ScriptUserValue value)
{
    for (const Entry& entry : entries)
    {
        if (entry.first == key)
            throw System::ArgumentException("Item has already been added.");
    }
    entries.emplace_back(std::move(key), std::move(value));
}

const ScriptUserValue* ScriptUserValue::Find(const std::string& key) const
{
    for (const Entry& entry : entries)
    {
        if (entry.first.type == Type::kString && entry.first.text == key)
            return &entry.second;
    }
    return nullptr;
}

bool ScriptUserValue::operator==(const ScriptUserValue& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case Type::kNull:
    case Type::kOther:
        return true;
    case Type::kHashtable:
        return entries == other.entries;
    case Type::kArrayList:
        return items == other.items;
    case Type::kString:
        return text == other.text;
    case Type::kBoolean:
        return boolean == other.boolean;
    case Type::kByte:
    case Type::kInt32:
    case Type::kInt64:
        return integer == other.integer;
    case Type::kDateTime:
        return integer == other.integer && dateKind == other.dateKind;
    case Type::kSingle:
        return single == other.single;
    case Type::kDouble:
        return real == other.real;
    }
    return false;
}
