#pragma once
// ProxyTransfer builds the type tree of the layout the other transfer functions produce:
// one node per field (type name, field name, byte size, meta flags, index in creation
// order), arrays as an "Array" node with "size" and one "data" element, alignment as flags.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    // The object's memory range lets each field record its byte offset.
    ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectData, int objectSize);
    // A script object's fields record their offset with bit 31 set.
    void SetScriptingObject(void* data, int size);

    static constexpr bool IsTypeTreeGenerator() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags flags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), flags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags flags = 0)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), flags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        SetActiveByteSize(int(sizeof(T)));
    }

    template<class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags flags = 0)
    {
        DescribeOneElement<typename SerializeTraits<T>::value_type>(flags);
    }
    template<class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags flags = 0)
    {
        DescribeOneElement<typename SerializeTraits<T>::value_type>(flags);
    }

    void Align();
    void TransferTypeless(unsigned int* byteSize, const char* name, TransferMetaFlags flags = 0);
    void TransferTypelessData(unsigned int, void*, int = 0) {}

    template<class StreamingInfoType>
    void TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfoType& info, void*, unsigned int)
    {
        BeginTransfer(name, "StreamingInfo", reinterpret_cast<char*>(&info), 0);
        Transfer(info.offset, "offset");
        Transfer(info.size, "size");
        Transfer(info.path, "path");
        EndTransfer();
    }

    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags);

    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags flags);
    void EndArrayTransfer();

    TypeTreeIterator GetActiveNode() const { return m_ActiveFather; }

private:
    template<class Element>
    void DescribeOneElement(TransferMetaFlags flags)
    {
        int size = 0;
        BeginArrayTransfer("Array", "Array", size, flags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    void SetActiveByteSize(int size);
    TypeTreeNode* ActiveNode();

    TypeTree& m_TypeTree;
    TypeTreeIterator m_ActiveFather;
    char* m_ObjectPtr;
    int m_ObjectSize;
    char* m_ScriptingObjectPtr = nullptr;
    int m_ScriptingObjectSize = 0;
    int m_Index = 0;
};
