#pragma once
// OffsetPtr: a self-relative pointer of relocatable blob records: the distance in bytes from
// the member's own address to its target, 0 for none, so a record can be copied as bytes.
// In memory the distance is 64 bits wide (separate heap blocks may lie further apart than a
// 32-bit distance reaches); stored blobs keep their own width.
#include <cstddef>
#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    // A copy points at the same target from its own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    T* Get() const
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset =
            target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }

private:
    int64_t m_Offset = 0;
};
