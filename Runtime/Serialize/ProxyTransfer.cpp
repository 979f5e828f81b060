/*
 * Builds a type tree by walking an object's transfer calls without reading or writing any field
 * values. BeginTransfer adds a node and makes it the active father, so whatever is transferred
 * before the matching EndTransfer becomes its child. EndTransfer steps back to the father and
 * passes size and alignment information up. Begin and end calls therefore have to pair up, and the
 * size, version and flag setters act on whichever node is open.
 */
#include "Runtime/Serialize/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectData, int objectSize)
    : m_TypeTree(tree), m_ObjectPtr(static_cast<char*>(objectData)), m_ObjectSize(objectSize)
{
    m_Flags = flags;
}

void ProxyTransfer::SetScriptingObject(void* data, int size)
{
    m_ScriptingObjectPtr = static_cast<char*>(data);
    m_ScriptingObjectSize = size;
}

TypeTreeNode* ProxyTransfer::ActiveNode()
{
    return m_ActiveFather.IsNull() ? nullptr : &m_TypeTree.GetNode(m_ActiveFather.GetIndex());
}

void ProxyTransfer::SetActiveByteSize(int size)
{
    if (TypeTreeNode* node = ActiveNode())
        node->m_ByteSize = size;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags flags)
{
    TypeTreeIterator node;
    if (m_ActiveFather.IsNull())
    {
        node = m_TypeTree.Root();
        m_TypeTree.GetNode(0).m_MetaFlag = flags;
    }
    else
    {
        // A child takes over its father's meta flags, except the one that speaks only about the
        // father's own children.
        const TransferMetaFlags inherited = m_ActiveFather.GetNode().m_MetaFlag;
        node = m_TypeTree.AddChild(m_ActiveFather);
        m_TypeTree.GetNode(node.GetIndex()).m_MetaFlag =
            (flags | inherited) & ~TransferMetaFlags(kAnyChildUsesAlignBytesFlag);
    }
    m_TypeTree.AssignTypeString(node, typeName);
    m_TypeTree.AssignNameString(node, name);
    TypeTreeNode& record = m_TypeTree.GetNode(node.GetIndex());
    record.m_ByteSize = 0;
    // A skipped debug node uses up no index: root, field, debug field, field get 0, 1, -1, 2.
    if ((record.m_MetaFlag & kDebugPropertyMask) && (m_Flags & kIgnoreDebugPropertiesForIndex))
        record.m_Index = -1;
    else
        record.m_Index = m_Index++;

    if (data != nullptr)
    {
        // Compared as integers: the field may lie anywhere in memory.
        const intptr_t field = reinterpret_cast<intptr_t>(data);
        // An object at 0x1000 with a field at 0x1010 records 0x10, and a script object's field at
        // the same distance records 0x80000010. A field outside both ranges, such as the temporary
        // element in DescribeOneElement, is assigned no offset.
        if (m_ObjectPtr != nullptr && field - reinterpret_cast<intptr_t>(m_ObjectPtr) >= 0 &&
            field - reinterpret_cast<intptr_t>(m_ObjectPtr) < m_ObjectSize)
            m_TypeTree.AssignByteOffset(node, uint32_t(field - reinterpret_cast<intptr_t>(m_ObjectPtr)));
        else if (m_ScriptingObjectPtr != nullptr && field - reinterpret_cast<intptr_t>(m_ScriptingObjectPtr) >= 0 &&
                 field - reinterpret_cast<intptr_t>(m_ScriptingObjectPtr) < m_ScriptingObjectSize)
            m_TypeTree.AssignByteOffset(node, uint32_t(field - reinterpret_cast<intptr_t>(m_ScriptingObjectPtr)) |
                                                  0x80000000u);
    }
    m_ActiveFather = node;
}

void ProxyTransfer::EndTransfer()
{
    if (m_ActiveFather.IsNull())
        return;
    const TypeTreeNode closed = m_ActiveFather.GetNode();
    m_ActiveFather = m_ActiveFather.Father();
    TypeTreeNode* parent = ActiveNode();
    if (parent == nullptr)
        return;
    // Sizes add up from the leaves, 4 and 8 giving 12, but one child of variable size (-1) makes
    // every enclosing node variable too.
    if (parent->m_ByteSize == -1 || closed.m_ByteSize == -1)
        parent->m_ByteSize = -1;
    else
        parent->m_ByteSize += closed.m_ByteSize;
    if (closed.m_MetaFlag & kAnyChildUsesAlignBytesFlag)
        parent->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, int& size, TransferMetaFlags flags)
{
    BeginTransfer(name, typeName, nullptr, flags);
    ActiveNode()->m_IsArray = 1;
    BeginTransfer("size", "int", nullptr, 0);
    SetActiveByteSize(4);
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    // Replaces the sum of "size" and one element, which says nothing about the real length. It has
    // to happen before EndTransfer hands the size to the father.
    SetActiveByteSize(-1);
    EndTransfer();
}

void ProxyTransfer::Align()
{
    TypeTreeNode* current = ActiveNode();
    if (current == nullptr)
        return;
    TypeTreeIterator child = m_ActiveFather.Children();
    if (child.IsNull())
        return;
    // The padding belongs after the last closed field, so Align is called once that field has
    // ended.
    m_TypeTree.GetNode(child.Last().GetIndex()).m_MetaFlag |= kAlignBytesFlag;
    current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void ProxyTransfer::TransferTypeless(unsigned int* byteSize, const char* name, TransferMetaFlags flags)
{
    int size = 0;
    BeginArrayTransfer(name, "TypelessData", size, flags);
    BeginTransfer("data", "UInt8", nullptr, flags);
    SetActiveByteSize(1);
    EndTransfer();
    EndArrayTransfer();
    // Called after the array is closed, so the flag lands on the array node and not on its single
    // byte element.
    Align();
}

void ProxyTransfer::SetVersion(int version)
{
    if (TypeTreeNode* node = ActiveNode())
        node->m_Version = int16_t(version);
}

void ProxyTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    if (TypeTreeNode* node = ActiveNode())
        node->m_MetaFlag |= flags;
}
