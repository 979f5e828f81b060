/*
 * Maps a path to a global file index through its lower-cased form. AddStream and m_PathNames must
 * grow together, since a new stream's index is also its path's position in m_PathNames.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Utilities/Word.h"

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    const std::string key = ToLower(path);
    auto found = m_PathIndex.find(key);
    if (found != m_PathIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = AddStream();
    m_PathNames.push_back(path);
    m_PathIndex.emplace(key, index);
    return index;
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int index) const
{
    return index >= 0 && size_t(index) < m_PathNames.size() ? m_PathNames[size_t(index)] : std::string();
}
