// The hero's recent chat contacts as the game server lists them, and their online state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameLogic
{
struct Contact
{
    bool online = false;
    std::string name;
    uint32_t id = 0;
    uint32_t fifth = 0;
    // The third value of an online-state answer.
    bool third = false;
};

class ContactData
{
public:
    // A contact already listed under the id is replaced, so a repeated list does not grow.
    void AddData(const Contact& contact);
    // Nothing for an id that is not listed.
    void UpdateOnlineFlag(uint32_t id, bool online, bool third);
    const std::vector<Contact>& Contacts() const { return m_Contacts; }

private:
    std::vector<Contact> m_Contacts;
};
} // namespace GameLogic
