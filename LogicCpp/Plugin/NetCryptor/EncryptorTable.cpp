#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"

namespace LogicCpp
{

int EncryptorTable::CreateEncryptor(int index, unsigned int code1, unsigned int code2)
{
    EncryptorSlot slot;
    slot.used = true;
    // A first code of 0 selects the default cipher.
    slot.code1 = code1;
    slot.code2 = code1 != 0 ? code2 : 0;
    if (index < 0)
    {
        m_Slots.push_back(slot);
        return static_cast<int>(m_Slots.size() - 1);
    }
    if (index >= static_cast<int>(m_Slots.size()))
    {
        Singleton<LogModule>::Instance()->Error("CreateEncryptor Error, Index:%d, ListSize:%u", index,
                                                static_cast<unsigned>(m_Slots.size()));
        return -1;
    }
    m_Slots[static_cast<size_t>(index)] = slot;
    return index;
}

const EncryptorSlot* EncryptorTable::GetSlot(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Slots.size()))
        return nullptr;
    return &m_Slots[static_cast<size_t>(index)];
}

} // namespace LogicCpp
