#pragma once
// The cipher table: slots addressed by index, each empty or holding one cipher the table owns.
// A connection reserves one slot per direction and refills it on every connect.
#include <vector>

namespace LogicCpp
{

class IEncryptor;

struct EncryptorSlot
{
    bool used = false;
    unsigned int code1 = 0; // 0 for the default cipher
    unsigned int code2 = 0;
    IEncryptor* cipher = nullptr;
};

class EncryptorTable
{
public:
    EncryptorTable() = default;
    EncryptorTable(const EncryptorTable&) = delete;
    EncryptorTable& operator=(const EncryptorTable&) = delete;
    ~EncryptorTable();

    // Appends an empty slot and returns its index.
    int GetEncryptorIndex();
    // index >= 0: replaces the cipher of that slot and returns index; a slot never reserved is
    // refused (-1, with an error line). index < 0: appends the cipher and returns its slot.
    // A first code of 0 selects the default cipher.
    int CreateEncryptor(int index, unsigned int code1, unsigned int code2);
    void ReleaseEncryptor(int index);
    void Encrypt(int index, unsigned char* data, int length);
    void Decrypt(int index, unsigned char* data, int length);
    void ChangeEncryptorCode(int index, unsigned int code);

    const EncryptorSlot* GetSlot(int index) const;
    IEncryptor* GetEncryptor(int index) const;
    int SlotCount() const { return static_cast<int>(m_Slots.size()); }

private:
    std::vector<EncryptorSlot> m_Slots;
};

} // namespace LogicCpp
