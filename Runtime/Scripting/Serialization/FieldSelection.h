#pragma once
// Which fields of a script class are serialized, which classes may be nested objects, and
// the view of an array or list field.
#include "Runtime/Scripting/Serialization/SerializationCommand.h"

#include <string>

// Class-typed fields and collections are followed through this many levels of nesting.
constexpr int kMaxSerializationDepth = 8;

// Sets info.metaFlags to 0x800 and answers whether the field is serialized; logs the depth
// limit once per builder.
bool ShouldTransferField(SerializationCommandQueueBuilder& builder, ScriptingClassPtr klass, int depth,
                         TransferField_Info& info, const CoreScriptingClasses& coreClasses);

// Fills info from the field (meta flags 0, depth and signature from args) and answers
// ShouldTransferField.
bool InitializeTransferFieldFromScriptingField(TransferField_Info& info, ScriptingFieldPtr field,
                                               ScriptingClassPtr klass, const BuildSerializationCommandQueueArgs& args,
                                               SerializationCommandQueueBuilder& builder,
                                               const CoreScriptingClasses& coreClasses);

// Serializable, neither abstract nor an interface, from a script assembly (not the core library).
bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass);

// A one-dimensional array type or the core library's generic list.
bool IsLinearCollection(ScriptingClassPtr klass, int typeCode);
// The element class and type code of a linear collection field's type.
ScriptingClassPtr LinearCollectionElementClass(ScriptingClassPtr klass, int typeCode, ScriptingTypePtr fieldType);

// "Namespace::Name", or the bare name without a namespace.
std::string ScriptingClassDisplayName(ScriptingClassPtr klass);

// The view of an array or list field of an object.
class LinearCollectionField
{
public:
    LinearCollectionField(const GeneralMonoObject& owner, const StaticTransferFieldInfo& info);

    // The array and its count (the list's size for a list); count -1 when there is no array.
    ArrayInfo GetArray() const;
    // Stores the array; for a list also its size, and the list into its field (a null list
    // field gets a new list).
    void SetArray(const ArrayInfo& info);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    GeneralMonoObject m_Owner;
    int m_FieldOffset = 0;
    bool m_IsList = false;
    ScriptingClassPtr m_ListClass = nullptr;
    ScriptingClassPtr m_ElementClass = nullptr;
};
