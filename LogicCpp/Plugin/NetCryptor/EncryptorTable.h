#pragma once
// The cipher slots of the connections. A slot holds the two codes its cipher is keyed with
// (0 for the default cipher); the stream ciphers themselves belong to the framing path.
#include <vector>

namespace LogicCpp
{

struct EncryptorSlot
{
    bool used = false;
    unsigned int code1 = 0;
    unsigned int code2 = 0;
};

class EncryptorTable
{
public:
    // index >= 0: replaces the cipher of that slot and returns index (-1 when the slot does not
    // exist); index < 0: appends a cipher and returns its slot.
    int CreateEncryptor(int index, unsigned int code1, unsigned int code2);
    const EncryptorSlot* GetSlot(int index) const;
    int SlotCount() const { return static_cast<int>(m_Slots.size()); }

private:
    std::vector<EncryptorSlot> m_Slots;
};

} // namespace LogicCpp
