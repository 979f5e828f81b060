/*
 * Maps names to control ids, and finds the name of an id by scanning the map.
 */
#include "Runtime/IMGUI/NamedKeyControlList.h"

void NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it)
        if (it->second.id == id)
        {
            // The erase invalidates the iterator, so the loop has to stop here. One match is
            // enough, since an id has one name at most.
            m_Controls.erase(it);
            break;
        }
    m_Controls[name] = NamedControl{id, windowID};
}

std::string NamedKeyControlList::GetNameOfControl(int id) const
{
    for (const auto& [name, control] : m_Controls)
        if (control.id == id)
            return name;
    return std::string();
}

const NamedKeyControlList::NamedControl* NamedKeyControlList::GetControlNamed(const std::string& name) const
{
    const auto it = m_Controls.find(name);
    return it != m_Controls.end() ? &it->second : nullptr;
}
