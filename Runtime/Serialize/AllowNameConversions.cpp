#include "Runtime/Serialize/AllowNameConversions.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
AllowNameConversions* s_GlobalTable = nullptr;
DerivedClassNamesFunction s_DerivedClassNames = nullptr;

void StaticInitialize(void*)
{
    InitializeGlobalNameConversion();
}
void StaticCleanup(void*)
{
    CleanupGlobalNameConversion();
}
// Order -1: the table must exist before any class's initialisation registers a rename.
RegisterRuntimeInitializeAndCleanup s_NameConversionCallbacks(StaticInitialize, StaticCleanup, -1);
} // namespace

AllowNameConversions::~AllowNameConversions()
{
    Clear();
}

const char* AllowNameConversions::Keep(const char* text)
{
    if (!m_CopyStrings)
        return text;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemSerialization, length));
    std::memcpy(copy, text, length);
    m_OwnedStrings.insert(copy);
    return copy;
}

void AllowNameConversions::Register(const char* typeName, const char* oldName, const char* newName)
{
    Table::iterator entry = m_Table.find(std::make_pair(typeName, newName));
    if (entry == m_Table.end())
        entry = m_Table.emplace(std::make_pair(Keep(typeName), Keep(newName)), OldNames()).first;
    if (entry->second.count(oldName) == 0)
        entry->second.insert(Keep(oldName));
}

const AllowNameConversions::OldNames* AllowNameConversions::Find(const char* typeName, const char* newName) const
{
    if (typeName == nullptr || newName == nullptr)
        return nullptr;
    Table::const_iterator entry = m_Table.find(std::make_pair(typeName, newName));
    return entry == m_Table.end() ? nullptr : &entry->second;
}

void AllowNameConversions::Clear()
{
    m_Table.clear();
    for (const char* text : m_OwnedStrings)
        ORVANE_FREE(kMemSerialization, const_cast<char*>(text));
    m_OwnedStrings.clear();
}

void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName)
{
    table.Register(typeName, oldName, newName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    if (s_GlobalTable == nullptr)
        InitializeGlobalNameConversion();
    s_GlobalTable->Register(typeName, oldName, newName);
}

namespace
{
struct DerivedRename
{
    const char* oldName;
    const char* newName;
};
void RegisterForDerived(const char* className, void* user)
{
    const DerivedRename* rename = static_cast<const DerivedRename*>(user);
    RegisterAllowNameConversion(className, rename->oldName, rename->newName);
}
} // namespace

void SetDerivedClassNamesFunction(DerivedClassNamesFunction function)
{
    s_DerivedClassNames = function;
}

void RegisterAllowNameConversionInDerivedTypes(const char* baseClassName, const char* oldName, const char* newName)
{
    DerivedRename rename = {oldName, newName};
    if (s_DerivedClassNames != nullptr)
        s_DerivedClassNames(baseClassName, &RegisterForDerived, &rename);
    else
        RegisterForDerived(baseClassName, &rename);
}

const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName,
                                                              const char* newName)
{
    return table == nullptr ? nullptr : table->Find(typeName, newName);
}

AllowNameConversions* GetGlobalAllowNameConversions()
{
    return s_GlobalTable;
}

void InitializeGlobalNameConversion()
{
    if (s_GlobalTable == nullptr)
        s_GlobalTable = ORVANE_NEW(AllowNameConversions, kMemSerialization)(false);
}

void CleanupGlobalNameConversion()
{
    ORVANE_DELETE(s_GlobalTable, kMemSerialization);
}
