#pragma once
// The persistent manager over path names: a file's global index is its path, compared
// without letter case; the first spelling registered is the one kept.
#include "Runtime/Serialize/PersistentManager.h"

#include <string>
#include <unordered_map>
#include <vector>

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount) : PersistentManager(cacheCount) {}

    int InsertPathNameInternal(const std::string& path, bool create) override;
    std::string PathIDToPathNameInternal(int index) const override;

private:
    std::vector<std::string> m_PathNames;
    std::unordered_map<std::string, int> m_PathIndex; // lower-cased path -> index
};
