/*
 * Shares heap blocks between strings by counting references in a header in front of the
 * characters, and keeps common strings and null out of the counting. Count changes go through
 * AddReference and ReleaseReference, which ask IsHeapString first, so a header is looked up only
 * where one exists. For text that is not null, both assign overloads get hold of the new
 * characters before they release the old ones.
 */
#include "Runtime/Utilities/ConstantString.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/CommonString.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// The block header sits right before the characters.
struct ConstantStringHeader
{
    MemLabelIdentifier label;
    std::atomic<uint32_t> refCount;
};
static_assert(sizeof(ConstantStringHeader) == 8, "header layout");

// Valid only for heap strings, since nothing of this kind precedes a common string. The block
// starts 8 bytes before the characters.
ConstantStringHeader* HeaderOf(const char* characters)
{
    return reinterpret_cast<ConstantStringHeader*>(const_cast<char*>(characters) - sizeof(ConstantStringHeader));
}

bool IsHeapString(const char* characters)
{
    return characters != nullptr && !Orvane::CommonString::IsInBuffer(characters);
}

void AddReference(const char* characters)
{
    if (IsHeapString(characters))
        HeaderOf(characters)->refCount.fetch_add(1, std::memory_order_seq_cst);
}

void ReleaseReference(const char* characters)
{
    if (!IsHeapString(characters))
        return;
    ConstantStringHeader* header = HeaderOf(characters);
    // fetch_sub returns the count before the subtraction. With two holders the first release sees
    // 2 and returns; the second sees 1 and frees the block.
    if (header->refCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // Copied out first, because the free needs the label after the header's lifetime has ended.
    const MemLabelIdentifier label = header->label;
    header->~ConstantStringHeader();
    ORVANE_FREE(label, header);
}
} // namespace

ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    // Without this test, moving a string onto itself would drop its reference and leave it null.
    if (this != &other)
    {
        ReleaseReference(m_Buffer);
        m_Buffer = other.m_Buffer;
        // The reference moves along with the pointer and the count stays the same, so the source
        // must forget the block or it would release it a second time.
        other.m_Buffer = nullptr;
    }
    return *this;
}

void ConstantString::assign(const char* text, MemLabelIdentifier label)
{
    if (text == nullptr)
    {
        create_empty();
        return;
    }
    // The text may be this string's own characters: build the new value before releasing.
    const char* replacement = GetCommonStringTable().FindCommonString(text);
    if (replacement == nullptr)
    {
        const size_t length = strlen(text);
        // Header, characters and terminator: "abc" takes 8 + 3 + 1 = 12 bytes.
        void* block = ORVANE_MALLOC_ALIGNED(label, sizeof(ConstantStringHeader) + length + 1, 16);
        if (block == nullptr)
            return; // the memory manager has reported it; keep the old value
        ConstantStringHeader* header = ::new (block) ConstantStringHeader;
        header->label = label;
        // Relaxed order is enough, as no other thread can reach the new block yet.
        header->refCount.store(1, std::memory_order_relaxed);
        char* characters = static_cast<char*>(block) + sizeof(ConstantStringHeader);
        memcpy(characters, text, length + 1);
        replacement = characters;
    }
    ReleaseReference(m_Buffer);
    m_Buffer = replacement;
}

void ConstantString::assign(const ConstantString& other)
{
    // Equal pointers already share one block, so its count is right as it stands; this covers
    // self-assignment too.
    if (m_Buffer == other.m_Buffer)
        return;
    AddReference(other.m_Buffer);
    ReleaseReference(m_Buffer);
    m_Buffer = other.m_Buffer;
}

void ConstantString::cleanup()
{
    ReleaseReference(m_Buffer);
    m_Buffer = nullptr;
}

void ConstantString::create_empty()
{
    cleanup();
    m_Buffer = Orvane::CommonString::gLiteralEmpty;
}

const char* ConstantString::c_str() const
{
    return m_Buffer != nullptr ? m_Buffer : Orvane::CommonString::gLiteralEmpty;
}

size_t ConstantString::size() const
{
    return strlen(c_str());
}

bool ConstantString::owns_string() const
{
    return IsHeapString(m_Buffer);
}

unsigned int ConstantString::GetRefCountForTests() const
{
    return IsHeapString(m_Buffer) ? HeaderOf(m_Buffer)->refCount.load() : 0;
}

MemLabelIdentifier ConstantString::GetBlockLabelForTests() const
{
    return IsHeapString(m_Buffer) ? HeaderOf(m_Buffer)->label : -1;
}

bool ConstantString::operator==(const ConstantString& other) const
{
    // Different pointers still need the comparison, since two blocks can hold the same text. A
    // null buffer equals an empty string.
    return m_Buffer == other.m_Buffer || strcmp(c_str(), other.c_str()) == 0;
}

bool ConstantString::operator==(const char* text) const
{
    return strcmp(c_str(), text != nullptr ? text : "") == 0;
}
