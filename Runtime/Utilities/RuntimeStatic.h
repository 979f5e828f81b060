#pragma once
// RuntimeStatic<T>: the holder of a module's process-wide object. The object must not be
// built before the memory manager exists nor outlive it, so the holder allocates it under
// its label and hands its creation and destruction to the start-up registry.
//
// Holders are globals set up from static initialisation; the registry keeps a pointer to
// the holder, so a holder must live as long as the process.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"

#include <cstddef>
#include <cstring>
#include <new>

template<class T>
class RuntimeStatic
{
public:
    // When the object is created; whatever the scheme, run-time clean-up destroys it.
    enum InitilizationScheme
    {
        kInitializeAtSetup = 0,       // during Setup, at static initialisation
        kInitializeAtRuntimeInit = 1, // by the registry's ExecuteInitializations
        kInitializeOnFirstUse = 2,    // by the owner's accessor (Initialize when null)
    };

    enum
    {
        kNameCapacity = 32 // 31 characters and the terminator
    };

    explicit RuntimeStatic(MemLabelIdentifier label, size_t alignment = kDefaultMemoryAlignment)
        : m_Label(label), m_Alignment(alignment)
    {
    }

    RuntimeStatic(MemLabelIdentifier label, size_t alignment, const char* areaName, const char* objectName,
                  InitilizationScheme scheme, int order)
        : m_Label(label), m_Alignment(alignment)
    {
        Setup(areaName, objectName, scheme, order);
    }

    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    // Once per holder. Names are cut to 31 characters; null counts as empty.
    void Setup(const char* areaName, const char* objectName, InitilizationScheme scheme, int order)
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
        if (scheme == kInitializeAtSetup)
            Initialize();
        // An eager object gets an initialise function as well: it does nothing the first time
        // (the object exists) and rebuilds the object when the run-time starts again after a
        // clean-up. Objects created on first use are left to their owner.
        RegisterRuntimeInitializeAndCleanup::Register(scheme == kInitializeOnFirstUse ? nullptr : &StaticInitialize,
                                                      &StaticDestroy, order, this);
    }

    void Initialize()
    {
        void* memory = ORVANE_MALLOC_ALIGNED(m_Label, sizeof(T), m_Alignment);
        if (memory == nullptr)
            return;
        m_Object = new (memory) T();
    }

    void Destroy()
    {
        if (m_Object == nullptr)
            return;
        T* object = m_Object;
        m_Object = nullptr;
        object->~T();
        ORVANE_FREE(m_Label, object);
    }

    static void StaticInitialize(void* holder)
    {
        RuntimeStatic* self = static_cast<RuntimeStatic*>(holder);
        if (self->m_Object == nullptr)
            self->Initialize();
    }

    static void StaticDestroy(void* holder) { static_cast<RuntimeStatic*>(holder)->Destroy(); }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    bool IsInitialized() const { return m_Object != nullptr; }

    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    static void CopyName(char (&out)[kNameCapacity], const char* name)
    {
        if (name == nullptr)
            name = "";
        size_t length = strnlen(name, kNameCapacity - 1);
        std::memcpy(out, name, length);
        out[length] = '\0';
    }

    T* m_Object = nullptr;
    MemLabelIdentifier m_Label;
    size_t m_Alignment;
    char m_AreaName[kNameCapacity] = {};
    char m_ObjectName[kNameCapacity] = {};
};
