#pragma once
// Accepted field renames: under (type name, current field name) the set of old names that a
// stored field may still carry. The safe reader and the JSON reader consult the global table
// (filled once by the classes at start-up) and, optionally, a table of their own.
#include "Runtime/Utilities/CStringLess.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

class AllowNameConversions
{
public:
    using OldNames = std::set<const char*, CStringLess>;
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int type = std::strcmp(a.first, b.first);
            return type != 0 ? type < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };
    using Table = std::map<std::pair<const char*, const char*>, OldNames, KeyLess>;

    // With copyStrings the table keeps its own copies of the names (freed with it);
    // otherwise it stores the registrants' pointers, which must outlive it.
    explicit AllowNameConversions(bool copyStrings) : m_CopyStrings(copyStrings) {}
    ~AllowNameConversions();
    AllowNameConversions(const AllowNameConversions&) = delete;
    AllowNameConversions& operator=(const AllowNameConversions&) = delete;

    void Register(const char* typeName, const char* oldName, const char* newName);
    const OldNames* Find(const char* typeName, const char* newName) const;
    void Clear();

private:
    const char* Keep(const char* text);
    Table m_Table;
    std::set<const char*> m_OwnedStrings;
    bool m_CopyStrings;
};

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName);
// Under the name of every non-abstract class derived from the named one. The class registry
// provides the names; until it is present this registers under the named class only.
void RegisterAllowNameConversionInDerivedTypes(const char* baseClassName, const char* oldName, const char* newName);
using DerivedClassNamesFunction = void (*)(const char* baseClassName, void (*each)(const char* className, void* user),
                                           void* user);
void SetDerivedClassNamesFunction(DerivedClassNamesFunction function);

const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName,
                                                              const char* newName);
AllowNameConversions* GetGlobalAllowNameConversions();
void InitializeGlobalNameConversion();
void CleanupGlobalNameConversion();
