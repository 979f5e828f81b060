#pragma once
// RemapPPtrTransfer visits every object reference of an object: each reference's instance
// ID goes to a GenerateIDFunctor together with the meta flags accumulated from the fields
// around it, and with write-back set the reference takes the functor's answer. Types that
// cannot hold references are skipped without being entered.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    // Returns the instance ID the reference shall hold.
    virtual int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) = 0;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }
    bool IsWriteBack() const { return m_WriteBack; }

    static constexpr bool IsRemapPPtrTransfer() { return true; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return true; }

    void PushMetaFlag(TransferMetaFlags flags)
    {
        m_CurrentMask = flags | m_CurrentMask;
        m_MetaMaskStack.push_back(m_CurrentMask);
    }
    void PopMetaFlag()
    {
        m_MetaMaskStack.pop_back();
        m_CurrentMask = m_MetaMaskStack.back();
    }
    TransferMetaFlags GetMetaFlags() const { return m_CurrentMask; }

    // One reference: asks the functor, and stores the answer when writing back.
    void VisitInstanceID(int& instanceID)
    {
        const int answer = m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CurrentMask);
        if (m_WriteBack)
            instanceID = answer;
    }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags flags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            if (flags != 0)
                PushMetaFlag(flags);
            if constexpr (SerializeObjectReference<T>)
            {
                int instanceID = data.GetInstanceID();
                VisitInstanceID(instanceID);
                if (m_WriteBack)
                    data.SetInstanceID(instanceID);
            }
            else
                SerializeTraits<T>::Transfer(data, *this);
            if (flags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = 0)
    {
        Transfer(data, name, flags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    // The array's flags are pushed once around all its elements.
    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags flags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            if (flags != 0)
                PushMetaFlag(flags);
            for (auto& element : data)
                Transfer(element, "data");
            if (flags != 0)
                PopMetaFlag();
        }
    }

    // Keys are const inside a map or set: entries are visited as copies and, when writing
    // back, the container is rebuilt from them.
    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags flags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            using Entry = typename SerializeTraits<T>::value_type;
            if (flags != 0)
                PushMetaFlag(flags);
            T rebuilt;
            for (const auto& stored : data)
            {
                Entry entry(stored);
                Transfer(entry, "data");
                if (m_WriteBack)
                    rebuilt.insert(std::move(entry));
            }
            if (m_WriteBack)
                data.swap(rebuilt);
            if (flags != 0)
                PopMetaFlag();
        }
    }

    void Align() {}
    void TransferTypeless(unsigned int*, const char*, TransferMetaFlags = 0) {}
    void TransferTypelessData(unsigned int, void*, int = 0) {}
    template<class StreamingInfoType>
    void TransferResourceImage(ActiveResourceImage, const char*, StreamingInfoType&, void*, unsigned int)
    {
    }

private:
    dynamic_array<TransferMetaFlags> m_MetaMaskStack;
    TransferMetaFlags m_CurrentMask = 0;
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    bool m_WriteBack;
};
