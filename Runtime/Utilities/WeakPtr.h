#pragma once
// Weak pointers. A shared record, reference counted across threads, holds a raw pointer to
// the target; the target keeps one reference to its record and clears the pointer when it
// goes away, so every handle still holding the record then reads null. The last reference
// frees the record under the memory label it was made with.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) : m_Label(label) {}

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    // Drops one reference under the record's own label.
    void Release() const { ThreadSharedObject::Release(m_Label); }

protected:
    ~WeakPtrSharedData() override = default;

private:
    MemLabelIdentifier m_Label;
};

template<typename T>
class WeakPtr
{
public:
    // The record of one target. The target's pointer is read and cleared on the target's own
    // thread; only the reference count is shared across threads.
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemLabelIdentifier label) : WeakPtrSharedData(label), m_Target(target) {}

        // A new record holding the creator's reference.
        static SharedData* Create(T* target, MemLabelIdentifier label)
        {
            return ORVANE_NEW(SharedData, label)(target, label);
        }

        T* GetTarget() const { return m_Target; }
        // Called by the target as it goes away.
        void ClearTarget() { m_Target = nullptr; }

    protected:
        ~SharedData() override = default;

    private:
        T* m_Target;
    };

    WeakPtr() = default;
    // Takes a reference of its own on the record.
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    ~WeakPtr() { Reset(); }

    WeakPtr& operator=(const WeakPtr& other)
    {
        // Reference first: other may hold the last reference this handle would drop (or be
        // this handle).
        SharedData* data = other.m_Data;
        if (data != nullptr)
            data->AddRef();
        Reset();
        m_Data = data;
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Data = other.m_Data;
            other.m_Data = nullptr;
        }
        return *this;
    }

    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }

    // The target, or null once it has gone or when the handle holds no record.
    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data = nullptr;
};
