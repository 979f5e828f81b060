#pragma once
// A counted-string list inside a record area: a count byte, then for each string a length byte
// and its bytes, no terminators and no gaps. Every walk stays inside the list's capacity, so a
// received list whose counts or lengths run past it ends at the last whole string.
namespace LogicCpp
{

class CNetStringPacker
{
public:
    CNetStringPacker() = default;
    virtual ~CNetStringPacker() = default;

    // Uses the area for the list and zero-fills it (an empty list).
    void SetBuf(unsigned char* area, unsigned int capacity);
    // Uses the area as it stands: a received list, read within the capacity.
    void UseBuf(unsigned char* area, unsigned int capacity);
    // Appends a zero-terminated text (none: an empty string); false, with the list unchanged,
    // when it does not fit, is longer than 255 bytes or the list holds 255 strings already.
    bool AddString(const char* text);
    unsigned int GetStrAmount() const;
    // Bytes the list takes: 1 + the sum of (length + 1) over the strings inside the capacity.
    unsigned int GetSize() const;
    // Copies string index, zero-terminated; false (destination emptied) when absent or when it
    // leaves no room for the terminator.
    bool GetString(unsigned int index, char* destination, unsigned int capacity) const;

private:
    // Offset of string index's length byte, or 0 when it does not lie wholly inside the list.
    unsigned int StringOffset(unsigned int index) const;

    unsigned char* m_Area = nullptr;
    unsigned int m_Capacity = 0;
};

} // namespace LogicCpp
