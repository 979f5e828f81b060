#pragma once
// JSONRead: the transfer function that reads an object's fields from a JSON document. Each
// Transfer looks its name up as a member of the current node and converts what it finds by
// the field's type; a missing member leaves the field as it is, a member of another kind
// gives a defined value. Single use: created over one text, used by one conversion.
// Heavy (RapidJSON): included only by the sources that instantiate transfers over it.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/JSONSerialize/JSONTransferCommon.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <rapidjson/error/error.h>

#include <cstdint>
#include <cstring>
#include <string>

class AllowNameConversions;
class OrvaneStr;

struct MetaFlagAndVersion
{
    int version = -1; // -1 until looked up
    TransferMetaFlags metaFlags = 0;
};

class JSONRead : public TransferBase
{
public:
    // With inSitu the text is decoded in place: it must stay writable and alive as long as
    // the reader.
    JSONRead(const char* text, TransferInstructionFlags flags, MemLabelIdentifier label, bool inSitu);
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsReadingPPtr() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = 0, bool = false)
    {
        TransferValue(name, SerializeTraits<T>::GetTypeString(&data), metaFlags, [&] { ReadValue(data); });
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = 0)
    {
        TransferValue(name, typeName, metaFlags, [&] { ReadValue(data); });
    }
    // Looks the member up and, when found, runs body with it as the current node and
    // typeName in scope.
    template<class Body>
    void TransferValue(const char* name, const char* typeName, TransferMetaFlags metaFlags, Body&& body)
    {
        m_DidReadLastProperty = false;
        if ((metaFlags & kJSONIgnoreField) != 0)
            return;
        JSONValue* node = GetValueForKeyWithNameConversion(m_CurrentNode, name);
        if (node == nullptr)
            return;
        JSONValue* parent = m_CurrentNode;
        const char* parentTypeName = m_TypeName;
        EnterNode(node, typeName);
        // Filled in place: a whole entry built elsewhere and copied in stalls on its store.
        const TransferMetaFlags flags = m_MetaStack.back().metaFlags | metaFlags;
        MetaFlagAndVersion& entry = m_MetaStack.push_back();
        entry.version = -1;
        entry.metaFlags = flags;
        body();
        m_MetaStack.pop_back();
        LeaveNode(parent, parentTypeName);
        m_DidReadLastProperty = true;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = 0)
    {
        using Element = typename SerializeTraits<Container>::value_type;
        if (m_CurrentNode->IsNull())
        {
            data.clear();
            return;
        }
        if (!m_CurrentNode->IsArray())
        {
            LogUnexpectedNodeType();
            return;
        }
        JSONValue* array = m_CurrentNode;
        const rapidjson::SizeType count = array->Size();
        if constexpr (requires { data.set_memory_label(m_MemLabel); })
            if (data.data() == nullptr)
                data.set_memory_label(m_MemLabel);
        ResizeZeroed(data, count);
        const char* parentTypeName = m_TypeName;
        const char* elementTypeName = SerializeTraits<Element>::GetTypeString(nullptr);
        rapidjson::SizeType index = 0;
        for (auto& element : data)
        {
            EnterNode(&(*array)[index++], elementTypeName);
            ReadValue(element);
            LeaveNode(array, parentTypeName);
        }
    }
    // Arrays of script objects: -1 (and an error log) when the current node is neither null
    // nor an array; otherwise the element count (0 for null).
    int64_t ArrayOfObjectsSize();
    // Runs body(index) with each array element of the current node as the current node.
    template<class Body>
    void ForEachArrayElement(size_t count, const char* typeName, Body&& body)
    {
        JSONValue* array = m_CurrentNode;
        const char* parentTypeName = m_TypeName;
        for (size_t i = 0; i < count && i < array->Size(); ++i)
        {
            EnterNode(&(*array)[rapidjson::SizeType(i)], typeName);
            body(i);
            LeaveNode(array, parentTypeName);
        }
    }

    template<class String>
    void TransferStringData(String& text);

    // Inline: every field read looks its member up.
    JSONValue* GetValueForKey(JSONValue* node, const char* key)
    {
        if (node == nullptr)
            return nullptr;
        if (node->IsObject())
            return FindMember(*node, key);
        if (node->IsArray())
            return NextElement(*node);
        return nullptr;
    }
    JSONValue* GetValueForKeyWithNameConversion(JSONValue* node, const char* key)
    {
        if (JSONValue* found = GetValueForKey(node, key))
            return found;
        return GetValueForOldName(node, key);
    }
    int GetDataVersion();

    void SetVersion(int version) { m_DeclaredVersion = version; }
    bool IsCurrentVersion() { return GetDataVersion() == m_DeclaredVersion; }
    bool IsOldVersion(int version) { return GetDataVersion() == version; }
    bool IsVersionSmallerOrEqual(int version) { return GetDataVersion() <= version; }
    void AddMetaFlag(TransferMetaFlags flags) { m_MetaStack.back().metaFlags |= flags; }
    void Align() {}
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }

    // The reader's own table of old field names, consulted before the global one.
    void SetNameConversions(const AllowNameConversions* table) { m_NameConversions = table; }

    rapidjson::ParseErrorCode GetParseErrorCode() const { return m_ParseResult.Code(); }
    size_t GetParseErrorOffset() const { return m_ParseResult.Offset(); }
    bool HasParseError() const { return m_ParseResult.IsError(); }
    const JSONValue& GetRoot() const { return m_Document; }

private:
    // Only array nodes are looked into by position, so only they get a position of their own.
    void EnterNode(JSONValue* node, const char* typeName)
    {
        m_CurrentNode = node;
        m_TypeName = typeName;
        if (node->IsArray())
            m_PositionCounters.push_back() = 0;
    }
    void LeaveNode(JSONValue* node, const char* typeName)
    {
        if (m_CurrentNode->IsArray())
            m_PositionCounters.pop_back();
        m_CurrentNode = node;
        m_TypeName = typeName;
    }
    static void LogUnexpectedNodeType();
    // The first member named key (same length, same bytes).
    static JSONValue* FindMember(JSONValue& object, const char* key)
    {
        const size_t length = std::strlen(key);
        const auto members = object.MemberBegin();
        for (rapidjson::SizeType i = 0, count = object.MemberCount(); i < count; ++i)
        {
            const JSONValue& name = members[i].name;
            if (name.GetStringLength() == length && std::memcmp(name.GetString(), key, length) == 0)
                return &members[i].value;
        }
        return nullptr;
    }
    // The array's element at its position, which then advances.
    JSONValue* NextElement(JSONValue& array)
    {
        // Each array node has its own position: the counter of the node being looked into.
        unsigned& position = m_PositionCounters.back();
        if (position >= array.Size())
            return nullptr;
        return &array[position++];
    }
    // The member under an old name registered for (type name in scope, key), never at the top.
    JSONValue* GetValueForOldName(JSONValue* node, const char* key);

    template<class Container>
    static void ResizeZeroed(Container& data, size_t count)
    {
        if constexpr (requires { data.resize_initialized(count); })
            data.resize_initialized(count);
        else
            data.resize(count);
    }

    TransferMetaFlags CurrentMetaFlags() const { return m_MetaStack.back().metaFlags; }
    bool ReadBool() const;
    // The 32-bit result of the integer rules; isSigned picks which integers fit as they are.
    uint32_t ReadInt32Bits(bool isSigned) const;
    void ReadInt64(void* data, bool isSigned) const;
    float ReadFloat() const;
    double ReadDouble() const;
    void ReadScriptReference(MonoPPtr& data);
    void ReadEngineReference(PPtrBase& data);

    template<class T>
    void ReadValue(T& data)
    {
        using namespace JSONTransferDetail;
        if constexpr (std::is_same_v<T, bool>)
            data = ReadBool();
        else if constexpr (kIsInteger<T>)
        {
            if constexpr (sizeof(T) == 8)
                ReadInt64(&data, std::is_signed_v<T>);
            else
                data = T(std::make_unsigned_t<T>(ReadInt32Bits(std::is_signed_v<T>)));
        }
        else if constexpr (std::is_same_v<T, float>)
            data = ReadFloat();
        else if constexpr (std::is_same_v<T, double>)
            data = ReadDouble();
        else if constexpr (kIsString<T>)
            TransferStringData(data);
        else if constexpr (kIsScriptReference<T>)
            ReadScriptReference(data);
        else if constexpr (kIsEngineReference<T>)
            ReadEngineReference(data);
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

    MemLabelIdentifier m_MemLabel;
    int m_DeclaredVersion = 0;
    const char* m_TypeName = nullptr;
    bool m_DidReadLastProperty = false;
    JSONValue* m_CurrentNode = nullptr;
    dynamic_array<MetaFlagAndVersion> m_MetaStack;
    const AllowNameConversions* m_NameConversions = nullptr;
    JSONAllocator m_Allocator;
    JSONValueAllocator m_ValueAllocator;
    JSONDocument m_Document;
    rapidjson::ParseResult m_ParseResult;
    dynamic_array<unsigned> m_PositionCounters;
};

template<class String>
void JSONRead::TransferStringData(String& text)
{
    const JSONValue& node = *m_CurrentNode;
    if (node.IsString())
    {
        // Up to the first zero character.
        const char* characters = node.GetString();
        text.assign(characters, strnlen(characters, node.GetStringLength()));
        return;
    }
    if (node.IsBool())
    {
        text = node.GetBool() ? "true" : "false";
        return;
    }
    if (!node.IsNumber())
    {
        text.clear();
        return;
    }
    char buffer[512];
    if (node.IsInt())
        std::snprintf(buffer, sizeof(buffer), "%i", node.GetInt());
    else if (node.IsUint())
        std::snprintf(buffer, sizeof(buffer), "%u", node.GetUint());
    else if (node.IsInt64())
        std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(node.GetInt64()));
    else if (node.IsUint64())
        std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node.GetUint64()));
    else
        std::snprintf(buffer, sizeof(buffer), "%f", node.GetDouble());
    text = buffer;
}
