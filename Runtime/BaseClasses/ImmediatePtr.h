#pragma once
// ImmediatePtr<T>: an object reference held as a direct pointer (game objects, components
// and the transform hierarchy). It is serialised exactly like a PPtr and resolved to the
// object as soon as it is read.
#include "Runtime/BaseClasses/PPtr.h"

template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Ptr(object) {}
    ImmediatePtr& operator=(T* object)
    {
        m_Ptr = object;
        return *this;
    }

    operator T*() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    T* GetPtr() const { return m_Ptr; }
    int GetInstanceID() const { return m_Ptr != nullptr ? m_Ptr->GetInstanceID() : 0; }

    // Resolves an instance ID read from a stream; a loading-thread read only preallocates.
    void SetFromInstanceID(int instanceID, bool threaded)
    {
        m_Ptr = dynamic_object_cast<T>(PreallocateObjectFromPersistentManager(instanceID, threaded));
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static std::string GetTypeString() { return std::string("PPtr<") + T::GetClassStringStatic() + ">"; }

private:
    T* m_Ptr = nullptr;
};
