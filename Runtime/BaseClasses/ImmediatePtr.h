#pragma once
// ImmediatePtr<T>: an object reference held as a direct pointer (game objects, components
// and the transform hierarchy). It is serialised exactly like a PPtr and resolved to the
// object as soon as it is read.
#include "Runtime/BaseClasses/PPtr.h"

template<class T>
class ImmediatePtr
{
public:
    static constexpr bool IsObjectReference() { return true; }
    static constexpr bool MightContainPPtr() { return true; }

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
    // The reference remapper's answer: the pointer is resolved again.
    void SetInstanceID(int instanceID) { m_Ptr = dynamic_object_cast<T>(InstanceIDToObject(instanceID)); }

    // Resolves an instance ID read from a stream; a loading-thread read only preallocates.
    void SetFromInstanceID(int instanceID, bool threaded)
    {
        m_Ptr = dynamic_object_cast<T>(PreallocateObjectFromPersistentManager(instanceID, threaded));
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static const char* GetTypeString()
    {
        // Appended in steps: g++ 12 misreads the inlined copies of "a" + b + "c" as overruns.
        static const std::string s_TypeString = []
        {
            std::string text = "PPtr<";
            text += T::GetClassStringStatic();
            text += '>';
            return text;
        }();
        return s_TypeString.c_str();
    }

private:
    T* m_Ptr = nullptr;
};

// Threaded loading (instruction bit 0x800000 with file references) only preallocates.
enum : uint32_t
{
    kThreadedSerialization = 0x800000,
};

template<class T>
template<class TransferFunction>
void ImmediatePtr<T>::Transfer(TransferFunction& transfer)
{
    int instanceID = GetInstanceID();
    TransferPPtrIdentifier(instanceID, transfer);
    if constexpr (TransferFunction::IsReading())
    {
        const uint32_t flags = transfer.GetFlags();
        const bool threaded =
            (flags & kTransferReadWriteFromSerializedFile) != 0 && (flags & kThreadedSerialization) != 0;
        SetFromInstanceID(instanceID, threaded);
    }
}
