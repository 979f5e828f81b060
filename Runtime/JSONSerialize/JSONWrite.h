#pragma once
// JSONWrite: the transfer function that builds a JSON document from an object's fields.
// Every named field becomes a member of the current object, every container an array; the
// document is turned into text by OutputToString. Single use: one conversion, then destroyed.
// Heavy (RapidJSON): included only by the sources that instantiate transfers over it.
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/JSONSerialize/JSONTransferCommon.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

class OrvaneStr;
class TempBufferWriter;

class JSONWrite : public TransferBase
{
public:
    JSONWrite(TransferInstructionFlags flags, std::string* extra);
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsWritingPPtr() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0)
    {
        TransferValue(name, nullptr, metaFlags, [&] { WriteValue(data); });
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    // The member named name holds what body writes into the current node (an empty object
    // until body changes it). The type name takes no part in the text.
    template<class Body>
    void TransferValue(const char* name, const char*, TransferMetaFlags metaFlags, Body&& body)
    {
        if ((metaFlags & kJSONIgnoreField) != 0)
            return;
        m_MetaFlags.push_back(m_MetaFlags.back() | int(metaFlags));
        JSONValue* parent = m_CurrentNode;
        JSONValue value(rapidjson::kObjectType);
        m_CurrentNode = &value;
        body();
        AppendToNode(parent, name, value);
        m_MetaFlags.pop_back();
        m_CurrentNode = parent;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = 0)
    {
        m_CurrentNode->SetArray();
        for (auto& element : data)
            Transfer(element, "data", 0);
    }
    // The current node becomes an array whose count elements are objects filled by
    // body(index) (arrays of script objects).
    template<class Body>
    void TransferArrayOfObjects(size_t count, Body&& body)
    {
        m_CurrentNode->SetArray();
        for (size_t i = 0; i < count; ++i)
            TransferValue("data", nullptr, 0, [&] { body(i); });
    }

    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags) { m_MetaFlags.back() |= int(flags); }
    void Align() {}

    void TransferStringToCurrentNode(const char* text);
    // The name is referred to, not copied: names are literals and field names, which outlive
    // the writer.
    void AppendToNode(JSONValue* node, const char* name, JSONValue& value);
    // The whole document as text, replacing out's contents; the document is kept.
    void OutputToString(OrvaneStr& out, bool prettyPrint) const;
    void OutputToString(std::string& out, bool prettyPrint) const;

    JSONValue& GetRoot() { return m_Document; }

private:
    TransferMetaFlags CurrentMetaFlags() const { return TransferMetaFlags(m_MetaFlags.back()); }
    void SetNumber(double value);
    void WriteText(TempBufferWriter& buffer, bool prettyPrint) const;

    template<class T>
    void WriteValue(T& data)
    {
        using namespace JSONTransferDetail;
        if constexpr (std::is_same_v<T, bool>)
            m_CurrentNode->SetBool(data);
        else if constexpr (kIsInteger<T>)
        {
            if constexpr (sizeof(T) == 8)
            {
                if ((CurrentMetaFlags() & kJSONHex64) != 0)
                    WriteHex64(&data);
                else if constexpr (std::is_signed_v<T>)
                    m_CurrentNode->SetInt64(int64_t(data));
                else
                    m_CurrentNode->SetUint64(uint64_t(data));
            }
            else if constexpr (std::is_signed_v<T>)
                m_CurrentNode->SetInt(int(data));
            else
                m_CurrentNode->SetUint(unsigned(data));
        }
        else if constexpr (std::is_floating_point_v<T>)
            SetNumber(double(data));
        else if constexpr (kIsString<T>)
            TransferStringToCurrentNode(data.c_str());
        else if constexpr (kIsScriptReference<T>)
        {
            int fileID = 0;
            int64_t pathID = 0;
            PPtrToStreamedIdentifier(data.GetInstanceID(), GetFlags(), fileID, pathID);
            Transfer(fileID, "m_FileID", kHideInEditorMask);
            Transfer(pathID, "m_PathID", kHideInEditorMask);
        }
        else if constexpr (kIsEngineReference<T>)
        {
            int instanceID = data.GetInstanceID();
            Transfer(instanceID, "instanceID");
        }
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            Transfer(data.r, "r");
            Transfer(data.g, "g");
            Transfer(data.b, "b");
            Transfer(data.a, "a");
        }
        else if constexpr (kIsContainer<T>)
            TransferSTLStyleArray(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    void WriteHex64(const void* bytes);

    dynamic_array<int> m_MetaFlags;
    JSONValue* m_CurrentNode = nullptr;
    JSONAllocator m_Allocator;
    JSONValueAllocator m_ValueAllocator;
    JSONDocument m_Document;
};
