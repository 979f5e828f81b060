/*
 * Keeps the ciphers in a vector and reaches them by index. Slots are emptied but not removed, so
 * an index stays valid for the life of the table. Data calls look the cipher up first and leave
 * the bytes untouched when the index is out of range or the slot is empty.
 */
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"

namespace LogicCpp
{

EncryptorTable::~EncryptorTable()
{
    for (int i = 0; i < SlotCount(); ++i)
        ReleaseEncryptor(i);
}

int EncryptorTable::GetEncryptorIndex()
{
    m_Slots.emplace_back();
    return SlotCount() - 1;
}

int EncryptorTable::CreateEncryptor(int index, unsigned int code1, unsigned int code2)
{
    if (index >= SlotCount())
    {
        // Growing the table here would hand out slots nobody reserved.
        Singleton<LogModule>::Instance()->Error("CreateEncryptor Error, Index:%d, ListSize:%u", index,
                                                static_cast<unsigned>(m_Slots.size()));
        return -1;
    }
    // Frees the cipher being replaced; for a negative index this does nothing.
    ReleaseEncryptor(index);
    EncryptorSlot slot;
    slot.used = true;
    slot.code1 = code1;
    // The default cipher takes no codes, so a second code passed along with a first code of 0 is
    // recorded as 0.
    slot.code2 = code1 != 0 ? code2 : 0;
    slot.cipher = code1 != 0 ? CreateServeCryptor(code1, code2) : CreateDefaultCryptor();
    slot.cipher->Init();
    if (index < 0)
    {
        // Copies the raw pointer; the local slot has no destructor that frees it, so ownership
        // passes to the table.
        m_Slots.push_back(slot);
        return SlotCount() - 1;
    }
    m_Slots[static_cast<size_t>(index)] = slot;
    return index;
}

void EncryptorTable::ReleaseEncryptor(int index)
{
    if (index < 0 || index >= SlotCount())
        return;
    EncryptorSlot& slot = m_Slots[static_cast<size_t>(index)];
    if (slot.cipher != nullptr)
        slot.cipher->Release();
    // Clearing the pointer makes a second release of the same slot harmless.
    slot = EncryptorSlot();
}

void EncryptorTable::Encrypt(int index, unsigned char* data, int length)
{
    if (IEncryptor* cipher = GetEncryptor(index))
        cipher->Encrypt(data, length);
}

void EncryptorTable::Decrypt(int index, unsigned char* data, int length)
{
    if (IEncryptor* cipher = GetEncryptor(index))
        cipher->Decrypt(data, length);
}

// Alters the cipher only; the slot's code1 and code2 keep the values it was created with.
void EncryptorTable::ChangeEncryptorCode(int index, unsigned int code)
{
    if (IEncryptor* cipher = GetEncryptor(index))
        cipher->ChangeCode(code);
}

// The pointer leads into the vector, so it may dangle once another slot is appended.
const EncryptorSlot* EncryptorTable::GetSlot(int index) const
{
    if (index < 0 || index >= SlotCount())
        return nullptr;
    return &m_Slots[static_cast<size_t>(index)];
}

IEncryptor* EncryptorTable::GetEncryptor(int index) const
{
    const EncryptorSlot* slot = GetSlot(index);
    return slot != nullptr ? slot->cipher : nullptr;
}

} // namespace LogicCpp
