#pragma once
// The record the engine attaches to kit objects as their user data, so that a kit callback can
// find its owner and check the owner's type before trusting the pointer.
#include "Runtime/Utilities/CRC32.h"

#include <cstdint>
#include <cstring>

// Each owner type names its text by specialising this (beside the type's declaration).
template<class T>
struct SoundUserDataType;

struct SoundUserDataGeneric
{
    uint32_t m_TypeHash = 0;
    void* m_Owner = nullptr;
    const char* m_TypeText = nullptr;

    template<class T>
    static const char* GetUserDataString()
    {
        return SoundUserDataType<T>::kText;
    }
    // Computed once, on first use.
    template<class T>
    static uint32_t GetTypeHash()
    {
        static const uint32_t hash = ComputeCRC32(GetUserDataString<T>(), std::strlen(GetUserDataString<T>()));
        return hash;
    }

    template<class T>
    void Init(T* owner)
    {
        m_TypeHash = GetTypeHash<T>();
        m_Owner = owner;
        m_TypeText = GetUserDataString<T>();
    }
    // The owner when the record is of type T, else null.
    template<class T>
    T* Get() const
    {
        return m_TypeHash == GetTypeHash<T>() ? static_cast<T*>(m_Owner) : nullptr;
    }
};
