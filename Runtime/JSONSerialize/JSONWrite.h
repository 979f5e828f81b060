#pragma once
// JSONWrite: the transfer function that turns an object's fields into JSON text. Every named
// field becomes a member of the current object, every container an array. The text is
// produced as the fields are visited (no document is built), compact; OutputToString hands it
// out compact or indented. Single use: one conversion, then destroyed.
// Heavy (RapidJSON): included only by the sources that instantiate transfers over it.
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/JSONSerialize/JSONTransferCommon.h"
#include "Runtime/JSONSerialize/TempBufferWriter.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

class OrvaneStr;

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
        if constexpr (kIsScalar<T>)
            TransferScalar(data, name, metaFlags);
        else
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
        const bool attached = BeginNode(name, metaFlags);
        body();
        EndNode(attached);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags = 0)
    {
        BeginArray();
        for (auto& element : data)
            Transfer(element, "data", 0);
    }
    // The current node becomes an array whose count elements are objects filled by
    // body(index) (arrays of script objects).
    template<class Body>
    void TransferArrayOfObjects(size_t count, Body&& body)
    {
        BeginArray();
        for (size_t i = 0; i < count; ++i)
            TransferValue("data", nullptr, 0, [&] { body(i); });
    }

    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags) { m_Nodes.back().metaFlags |= flags; }
    void Align() {}

    void TransferStringToCurrentNode(const char* text);
    // The whole document as text, replacing out's contents. Writing may go on afterwards.
    void OutputToString(OrvaneStr& out, bool prettyPrint) const;
    void OutputToString(std::string& out, bool prettyPrint) const;
    // Hands the whole text to consume(characters, size) without copying it first; the
    // characters are valid during the call only.
    template<class Consume>
    void WithText(bool prettyPrint, Consume&& consume) const
    {
        using Target = std::remove_reference_t<Consume>;
        ProduceText(
            prettyPrint,
            [](const char* text, size_t size, void* target) { (*static_cast<Target*>(target))(text, size); },
            const_cast<void*>(static_cast<const void*>(&consume)));
    }

private:
    using Writer = rapidjson::Writer<TempBufferWriter, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>;

    // The text is written as the values arrive, so a node's kind is fixed by the first thing
    // written into it: a node that nothing was written into is an empty object.
    enum NodeState : uint8_t
    {
        kNodeEmpty,  // nothing written yet
        kNodeObject, // members written
        kNodeArray,  // elements written
        kNodeScalar, // a number, string, bool or null
    };
    struct Node
    {
        TransferMetaFlags metaFlags;
        NodeState state;
        // False inside a value that cannot be attached to its parent: it is built but not written.
        bool written;
    };

    // Opens the value of member name in the current node; false when the current node holds
    // a scalar and cannot take it (logged when the value is closed).
    bool BeginNode(const char* name, TransferMetaFlags metaFlags)
    {
        const bool attached = AttachMember(name);
        const Node& parent = m_Nodes.back();
        const Node node{TransferMetaFlags(parent.metaFlags | metaFlags), kNodeEmpty, attached && parent.written};
        m_Nodes.push_back(node);
        return attached;
    }
    // Makes room in the current node for one more value: writes the member's key in an
    // object, nothing in an array; false for a node that holds a scalar.
    bool AttachMember(const char* name)
    {
        Node& parent = m_Nodes.back();
        const bool attached = parent.state == kNodeArray || OpenObject(parent);
        if (attached && parent.written && parent.state == kNodeObject)
            m_Writer.Key(name, rapidjson::SizeType(std::strlen(name)));
        return attached;
    }
    void EndNode(bool attached)
    {
        const Node node = m_Nodes.back();
        m_Nodes.pop_back();
        if (node.state != kNodeScalar || !attached)
            CloseNode(node, attached);
    }
    void CloseNode(const Node& node, bool attached);
    void BeginArray();
    // Makes an empty node an object; true when the node takes members.
    bool OpenObject(Node& node)
    {
        if (node.state == kNodeEmpty)
        {
            node.state = kNodeObject;
            if (node.written)
                m_Writer.StartObject();
        }
        return node.state == kNodeObject;
    }
    // Whether the scalar for the current node is to be written now.
    bool BeginScalar()
    {
        Node& node = m_Nodes.back();
        if (node.state != kNodeEmpty)
            return RefuseNewKind();
        node.state = kNodeScalar;
        return node.written;
    }
    // Logs a write that would change the kind of text already written; false.
    static bool RefuseNewKind();
    template<class T>
    static constexpr bool kIsScalar = std::is_arithmetic_v<T> || JSONTransferDetail::kIsString<T>;

    // A number, bool or string has no members, so it needs no node of its own: it is written
    // straight into the current one.
    template<class T>
    void TransferScalar(T& data, const char* name, TransferMetaFlags metaFlags)
    {
        if ((metaFlags & kJSONIgnoreField) != 0)
            return;
        if (!AttachMember(name))
        {
            RefuseNewKind();
            return;
        }
        if (m_Nodes.back().written)
            WriteScalar(data, TransferMetaFlags(m_Nodes.back().metaFlags | metaFlags));
    }
    template<class T>
    void WriteScalar(const T& data, TransferMetaFlags flags)
    {
        using namespace JSONTransferDetail;
        if constexpr (std::is_same_v<T, bool>)
            m_Writer.Bool(data);
        else if constexpr (std::is_floating_point_v<T>)
            WriteNumber(double(data));
        else if constexpr (kIsString<T>)
            WriteString(data.c_str());
        else if constexpr (sizeof(T) == 8)
        {
            if ((flags & kJSONHex64) != 0)
                WriteHex64(&data);
            else if constexpr (std::is_signed_v<T>)
                m_Writer.Int64(int64_t(data));
            else
                m_Writer.Uint64(uint64_t(data));
        }
        else if constexpr (std::is_signed_v<T>)
            m_Writer.Int(int(data));
        else
            m_Writer.Uint(unsigned(data));
    }
    void WriteNumber(double value);
    void WriteString(const char* text);
    void ProduceText(bool prettyPrint, void (*consume)(const char*, size_t, void*), void* target) const;

    template<class T>
    void WriteValue(T& data)
    {
        using namespace JSONTransferDetail;
        if constexpr (kIsScriptReference<T>)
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

    dynamic_array<Node> m_Nodes;
    JSONAllocator m_Allocator;
    // The compact text; the output calls add the root's closing for their own duration only.
    mutable TempBufferWriter m_Buffer;
    Writer m_Writer;
};
