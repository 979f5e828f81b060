/*
 * Turns a JSON declaration of script fields into type tree nodes, and fills declared defaults into
 * a JSON value of those fields. AddFields walks a field list and hands each entry to AddField,
 * which adds a leaf, a list or a reference, or looks a structure up and calls AddFields again one
 * level deeper. Alignment marks are set on the way back up, once a node's children exist. The
 * defaults take the same declarations through a separate walk, AddDefaults, which follows the
 * value and touches no tree. Both walks find structures through StructureFields, so a name means
 * the same to each.
 */
#include "tools/content-builder/ScriptFieldLayout.h"

#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstring>

namespace
{
// Structures inside structures; deeper declarations (or a structure that holds itself) are
// refused.
constexpr int kMaxDeclarationDepth = 16;

// The flags the engine's generator gives script fields: every one is marked for the simple
// view, the parts of references and strings are also hidden, and booleans are marked as such
// and aligned after.
constexpr TransferMetaFlags kScriptFieldFlags = kSimpleEditorMask;
constexpr TransferMetaFlags kScriptPartFlags = kSimpleEditorMask | kHideInEditorMask;
constexpr TransferMetaFlags kScriptBoolFlags = kSimpleEditorMask | (1u << 8) | kAlignBytesFlag;

// Written in the same form as a source's "types", so one walk reads both. The third item of
// m_CallState is its default, 2. An event opens four structures inside one another: the event, its
// call group, a call and the call's arguments.
const char* const kBuiltInTypes = R"({
    "PersistentCallGroup": [["m_Calls", "PersistentCall[]"]],
    "PersistentCall": [["m_Target", "PPtr<$Object>"], ["m_MethodName", "string"], ["m_Mode", "int"],
        ["m_Arguments", "ArgumentCache"], ["m_CallState", "int", 2]],
    "ArgumentCache": [["m_ObjectArgument", "PPtr<$Object>"], ["m_ObjectArgumentAssemblyTypeName", "string"],
        ["m_IntArgument", "int"], ["m_FloatArgument", "float"], ["m_StringArgument", "string"],
        ["m_BoolArgument", "bool"]],
    "event": [["m_PersistentCalls", "PersistentCallGroup"], ["m_TypeName", "string"]]})";

const rapidjson::Document& BuiltInTypes()
{
    // Parsed once, on first use, and kept for the life of the process, so pointers into it that
    // StructureFields returns stay valid.
    static const rapidjson::Document s_Types = []
    {
        rapidjson::Document document;
        document.Parse(kBuiltInTypes);
        return document;
    }();
    return s_Types;
}

// The field list of a structure: the source's own declaration first, then the built-in ones.
const rapidjson::Value* StructureFields(const std::string& name, const rapidjson::Value* types)
{
    // A source can replace a built-in structure by declaring the same name. The name "event" is
    // kept out of the built-in lookup: it is reached through a mapping such as "Button/Clicked":
    // "event", and a field typed plainly as "event" is unknown unless "types" declares it.
    const rapidjson::Value* found = nullptr;
    if (types != nullptr && types->IsObject() && types->HasMember(name.c_str()))
        found = &(*types)[name.c_str()];
    else if (name != "event" && BuiltInTypes().HasMember(name.c_str()))
        found = &BuiltInTypes()[name.c_str()];
    if (found != nullptr && found->IsString() && std::strcmp(found->GetString(), "event") == 0)
        found = &BuiltInTypes()["event"];
    // A mapping to anything but a list, such as a text other than "event", counts as not found,
    // and AddField then reports an unknown type.
    return found != nullptr && found->IsArray() ? found : nullptr;
}

// A size of −1 stands for a length the node itself does not fix. Strings, lists and structures get
// it, a structure even when its fields are all of fixed size.
TypeTreeIterator AddNode(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name, int size,
                         TransferMetaFlags flags, bool isArray = false)
{
    TypeTreeIterator node = tree.AddChild(parent);
    TypeTreeNode& record = tree.GetNode(node.GetIndex());
    record.m_Version = 1;
    record.m_ByteSize = size;
    record.m_MetaFlag = flags;
    record.m_IsArray = isArray ? 1 : 0;
    tree.AssignTypeString(node, type);
    tree.AssignNameString(node, name);
    return node;
}

// Looks at direct children alone, so it has to run after they are added and from the innermost
// node outwards. For a structure holding a bool, the bool carries the align flag, the structure
// gets the child mark from it, and the structure's parent gets the mark from the structure.
void MarkAligningAncestor(TypeTree& tree, const TypeTreeIterator& node)
{
    bool aligns = false;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        aligns = aligns || (child.GetNode().m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
    if (aligns)
        tree.GetNode(node.GetIndex()).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

// Declared ahead because AddField and AddFields call each other for nested structures.
bool AddFields(TypeTree& tree, const TypeTreeIterator& parent, const rapidjson::Value& fields,
               const rapidjson::Value* types, int depth, std::string& error);

bool IsPlainType(const std::string& type)
{
    return type == "bool" || type == "int" || type == "float" || type == "string";
}

// A list of plain values is a vector: its count, then the values. Booleans are bytes with no
// padding between them, so a list of them is padded after its last byte, on the vector and on
// its "Array" as a byte vector is; each text pads after itself, as a single text field does.
void AddPlainList(TypeTree& tree, const TypeTreeIterator& parent, const std::string& name, const std::string& element)
{
    const bool bytes = element == "bool";
    const TransferMetaFlags listFlags = bytes ? kScriptFieldFlags | kAlignBytesFlag : kScriptFieldFlags;
    TypeTreeIterator node = AddNode(tree, parent, "vector", name.c_str(), -1, listFlags);
    TypeTreeIterator array = AddNode(tree, node, "Array", "Array", -1, listFlags, true);
    AddNode(tree, array, "int", "size", 4, kScriptFieldFlags);
    if (bytes)
    {
        AddNode(tree, array, "UInt8", "data", 1, kScriptFieldFlags | (1u << 8));
    }
    else if (element == "string")
    {
        // An element text has the same nodes and flags as a single string field, but is named
        // "data".
        TypeTreeIterator text = AddNode(tree, array, "string", "data", -1, kScriptFieldFlags);
        TypeTreeIterator characters =
            AddNode(tree, text, "Array", "Array", -1, kScriptPartFlags | kAlignBytesFlag, true);
        AddNode(tree, characters, "int", "size", 4, kScriptPartFlags);
        AddNode(tree, characters, "char", "data", 1, kScriptPartFlags);
        MarkAligningAncestor(tree, text);
    }
    else
    {
        AddNode(tree, array, element.c_str(), "data", 4, kScriptFieldFlags);
    }
    // Array first, then vector, since the second call reads what the first set. For string[] the
    // mark climbs from the text to both. For bool[] the Array has no aligning child, so the vector
    // alone gains the child mark, from the Array's own align flag. For int[] neither changes.
    MarkAligningAncestor(tree, array);
    MarkAligningAncestor(tree, node);
}

// The tests run from the basic names to references to lists, and what is left is looked up as a
// structure. A structure declared in the source under a name like "int" is therefore never reached
// from here.
bool AddField(TypeTree& tree, const TypeTreeIterator& parent, const std::string& name, const std::string& type,
              const rapidjson::Value* types, int depth, std::string& error)
{
    if (type == "bool")
    {
        AddNode(tree, parent, "UInt8", name.c_str(), 1, kScriptBoolFlags);
        return true;
    }
    if (type == "int" || type == "float")
    {
        AddNode(tree, parent, type.c_str(), name.c_str(), 4, kScriptFieldFlags);
        return true;
    }
    if (type == "string")
    {
        TypeTreeIterator node = AddNode(tree, parent, "string", name.c_str(), -1, kScriptFieldFlags);
        TypeTreeIterator array = AddNode(tree, node, "Array", "Array", -1, kScriptPartFlags | kAlignBytesFlag, true);
        AddNode(tree, array, "int", "size", 4, kScriptPartFlags);
        AddNode(tree, array, "char", "data", 1, kScriptPartFlags);
        MarkAligningAncestor(tree, node);
        return true;
    }
    // The prefix is 6 characters, so a length above 7 demands at least one character of class name
    // before the closing bracket: "PPtr<$A>" passes, "PPtr<$>" does not. A list of references ends
    // in "]" and goes on to the list cases.
    if (type.rfind("PPtr<$", 0) == 0 && type.size() > 7 && type.back() == '>')
    {
        // The 12 bytes are the two parts below: a 4-byte file ID and an 8-byte path ID.
        TypeTreeIterator node = AddNode(tree, parent, type.c_str(), name.c_str(), 12, kScriptFieldFlags);
        AddNode(tree, node, "int", "m_FileID", 4, kScriptPartFlags);
        AddNode(tree, node, "SInt64", "m_PathID", 8, kScriptPartFlags);
        return true;
    }
    // One pair of brackets is taken off. "Item[][]" leaves "Item[]", which is then looked up as a
    // structure's name and is normally unknown.
    const bool isList = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
    const std::string structure = isList ? type.substr(0, type.size() - 2) : type;
    if (isList && structure.rfind("PPtr<$", 0) == 0 && structure.size() > 7 && structure.back() == '>')
    {
        // A list of object references: its count, then one reference each.
        TypeTreeIterator node = AddNode(tree, parent, "vector", name.c_str(), -1, kScriptFieldFlags);
        TypeTreeIterator array = AddNode(tree, node, "Array", "Array", -1, kScriptFieldFlags, true);
        AddNode(tree, array, "int", "size", 4, kScriptFieldFlags);
        TypeTreeIterator element = AddNode(tree, array, structure.c_str(), "data", 12, kScriptFieldFlags);
        AddNode(tree, element, "int", "m_FileID", 4, kScriptPartFlags);
        AddNode(tree, element, "SInt64", "m_PathID", 8, kScriptPartFlags);
        return true;
    }
    if (isList && IsPlainType(structure))
    {
        AddPlainList(tree, parent, name, structure);
        return true;
    }
    if (isList && structure.rfind("PPtr<$", 0) == 0 && structure.size() > 7 && structure.back() == '>')
    {
        // A list of references: its count, then one reference each.
        TypeTreeIterator node = AddNode(tree, parent, "vector", name.c_str(), -1, kScriptFieldFlags);
        TypeTreeIterator array = AddNode(tree, node, "Array", "Array", -1, kScriptFieldFlags, true);
        AddNode(tree, array, "int", "size", 4, kScriptFieldFlags);
        TypeTreeIterator element = AddNode(tree, array, structure.c_str(), "data", 12, kScriptFieldFlags);
        AddNode(tree, element, "int", "m_FileID", 4, kScriptPartFlags);
        AddNode(tree, element, "SInt64", "m_PathID", 8, kScriptPartFlags);
        return true;
    }
    const rapidjson::Value* structureFields = StructureFields(structure, types);
    if (structureFields == nullptr)
    {
        error = "field " + name + " has the unknown type " + type;
        return false;
    }
    // Top-level fields have depth 0, so structures open at depths 0 to 15. One that holds itself
    // would recurse without end; here it fails at depth 16.
    if (depth >= kMaxDeclarationDepth)
    {
        error = "the declaration of " + structure + " nests too deeply";
        return false;
    }
    TypeTreeIterator node = AddNode(tree, parent, structure.c_str(), name.c_str(), -1, kScriptFieldFlags);
    TypeTreeIterator fieldsParent = node;
    TypeTreeIterator array;
    if (isList)
    {
        // A list is stored under its element class's name, its elements as generic objects.
        array = AddNode(tree, node, "Array", "Array", -1, kScriptFieldFlags, true);
        AddNode(tree, array, "int", "size", 4, kScriptFieldFlags);
        // The declared fields belong to one element, so for a list they go under "data" and not
        // under the named node.
        fieldsParent = AddNode(tree, array, "Generic Mono", "data", -1, kScriptFieldFlags);
    }
    if (!AddFields(tree, fieldsParent, *structureFields, types, depth + 1, error))
        return false;
    if (isList)
    {
        // Innermost first: element, Array, then the named node below, so that an aligning field
        // deep in an element is seen at each level above it.
        MarkAligningAncestor(tree, fieldsParent);
        MarkAligningAncestor(tree, array);
    }
    MarkAligningAncestor(tree, node);
    return true;
}

// Accepts two or three items and leaves the third, the default, unchecked against the type.
// AddFields turns a false into an error, while AddDefaults skips the entry.
bool DeclarationEntry(const rapidjson::Value& entry, std::string& name, std::string& type)
{
    if (!entry.IsArray() || entry.Size() < 2 || entry.Size() > 3 || !entry[0].IsString() || !entry[1].IsString())
        return false;
    name = entry[0].GetString();
    type = entry[1].GetString();
    return !name.empty();
}

bool AddFields(TypeTree& tree, const TypeTreeIterator& parent, const rapidjson::Value& fields,
               const rapidjson::Value* types, int depth, std::string& error)
{
    if (!fields.IsArray())
    {
        error = "script fields are declared as a list of [name, type]";
        return false;
    }
    // Nodes are added in declaration order, which is the stored order, so reordering a declaration
    // changes the layout.
    for (const rapidjson::Value& entry : fields.GetArray())
    {
        std::string name, type;
        if (!DeclarationEntry(entry, name, type))
        {
            error = "a script field is declared as [name, type] or [name, type, default]";
            return false;
        }
        if (!AddField(tree, parent, name, type, types, depth, error))
            return false;
    }
    return true;
}

// Works in place and reports nothing: what does not fit the declaration is left as it is. The walk
// follows the value, so a structure that holds itself ends where the value does, or at the depth
// limit.
void AddDefaults(rapidjson::Value& value, const rapidjson::Value& fields, const rapidjson::Value* types, int depth,
                 rapidjson::Document::AllocatorType& allocator)
{
    if (!value.IsObject() || !fields.IsArray() || depth >= kMaxDeclarationDepth)
        return;
    for (const rapidjson::Value& entry : fields.GetArray())
    {
        std::string name, type;
        if (!DeclarationEntry(entry, name, type))
            continue;
        if (!value.HasMember(name.c_str()))
        {
            // A call without m_CallState gets 2, and one that says 0 keeps 0. Name and default are
            // copied with the value's allocator, because the name is a local string and the
            // default belongs to the declaration's document. An added default is not searched for
            // further gaps, and a missing structure without a default stays missing.
            if (entry.Size() == 3)
                value.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(entry[2], allocator),
                                allocator);
            continue;
        }
        rapidjson::Value& member = value[name.c_str()];
        const bool isList = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
        // Basic values have no fields to fill in.
        if (isList && IsPlainType(type.substr(0, type.size() - 2)))
            continue;
        const rapidjson::Value* structure = StructureFields(isList ? type.substr(0, type.size() - 2) : type, types);
        if (structure == nullptr)
            continue;
        if (isList && member.IsArray())
        {
            for (rapidjson::Value& element : member.GetArray())
                AddDefaults(element, *structure, types, depth + 1, allocator);
        }
        else if (!isList)
        {
            AddDefaults(member, *structure, types, depth + 1, allocator);
        }
    }
}
} // namespace

// On failure, the nodes added before the faulty entry stay under the parent.
bool AddDeclaredScriptFields(TypeTree& tree, const TypeTreeIterator& parent, const rapidjson::Value& fields,
                             const rapidjson::Value* types, std::string& error)
{
    if (!AddFields(tree, parent, fields, types, 0, error))
        return false;
    // Has to follow the last field, since the mark is read from the parent's children.
    MarkAligningAncestor(tree, parent);
    return true;
}

bool DeclaredScriptFieldsTree(const std::string& className, const std::string& declaration, TypeTree& tree,
                              std::string& error)
{
    rapidjson::Document fields;
    fields.Parse(declaration.c_str());
    if (fields.HasParseError())
    {
        error = "the declaration is not JSON";
        return false;
    }
    // Reset comes after the parse, so text that is not JSON leaves the caller's tree untouched; a
    // later failure leaves it partly built.
    tree.Reset();
    TypeTreeNode& root = tree.GetNode(tree.Root().GetIndex());
    root.m_Version = 1;
    root.m_ByteSize = -1;
    tree.AssignTypeString(tree.Root(), className.c_str());
    tree.AssignNameString(tree.Root(), "Base");
    // No "types" are passed, so structure names resolve against the built-in ones alone.
    return AddDeclaredScriptFields(tree, tree.Root(), fields, nullptr, error);
}

void AddDeclaredScriptDefaults(rapidjson::Value& value, const rapidjson::Value& fields, const rapidjson::Value* types,
                               rapidjson::Document::AllocatorType& allocator)
{
    AddDefaults(value, fields, types, 0, allocator);
}
