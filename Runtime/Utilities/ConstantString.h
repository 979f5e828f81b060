#pragma once
// ConstantString: an immutable shared string, one pointer wide. It points either into the
// common-string buffer (never counted, never freed) or at the characters of a heap block
// shared by every copy. The block starts with a header of the memory label and a 32-bit
// reference count (a 16-bit count would wrap after 65,535 copies and free a live block);
// counts change atomically, so copies may be made and dropped on any thread.
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

class ConstantString
{
public:
    ConstantString() = default;
    ConstantString(const char* text, MemLabelIdentifier label) { assign(text, label); }
    ConstantString(const ConstantString& other) { assign(other); }
    ConstantString(ConstantString&& other) noexcept : m_Buffer(other.m_Buffer) { other.m_Buffer = nullptr; }
    ~ConstantString() { cleanup(); }

    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }
    ConstantString& operator=(ConstantString&& other) noexcept;

    // Uses the common string when there is one (no allocation); otherwise copies the text
    // into a new block under the label. A null text gives the empty string.
    void assign(const char* text, MemLabelIdentifier label);
    // Shares the other's characters.
    void assign(const ConstantString& other);

    // Drops this reference; the last one frees the block under the label it was made with.
    void cleanup();
    void create_empty();

    // Never null: a string that holds nothing reads as "".
    const char* c_str() const;
    bool empty() const { return c_str()[0] == 0; }
    size_t size() const;

    // True when the characters live in a counted heap block.
    bool owns_string() const;
    // The reference count of the heap block (0 for common strings and null).
    unsigned int GetRefCountForTests() const;
    // The label of the heap block, -1 for common strings and null.
    MemLabelIdentifier GetBlockLabelForTests() const;

    bool operator==(const ConstantString& other) const;
    bool operator!=(const ConstantString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    const char* m_Buffer = nullptr;
};
