#include "game/GameLogic/ContactData.h"

#include <algorithm>

namespace GameLogic
{
void ContactData::AddData(const Contact& contact)
{
    const auto same =
        std::find_if(m_Contacts.begin(), m_Contacts.end(), [&](const Contact& c) { return c.id == contact.id; });
    if (same != m_Contacts.end())
        *same = contact;
    else
        m_Contacts.push_back(contact);
}

void ContactData::UpdateOnlineFlag(uint32_t id, bool online, bool third)
{
    for (Contact& c : m_Contacts)
    {
        if (c.id != id)
            continue;
        c.online = online;
        c.third = third;
    }
}
} // namespace GameLogic
