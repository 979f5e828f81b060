#pragma once
// A growable byte store made of a chain of blocks, each twice the size of the one before;
// Collapse copies them, in order, into one buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CustomArray
{
public:
    explicit CustomArray(size_t firstBlockSize = 4096);
    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    void StoreU32(uint32_t value);
    // All blocks in one buffer owned by the array (replacing an earlier one), or null when
    // nothing was stored.
    const uint8_t* Collapse();
    size_t GetSize() const { return m_Size; }

private:
    struct Block
    {
        std::unique_ptr<Block> next;
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
        size_t size = 0;
    };
    Block* NewBlock(size_t size);

    std::unique_ptr<Block> m_First;
    Block* m_Last = nullptr;
    size_t m_Size = 0;
    std::vector<uint8_t> m_Collapsed;
};
