#pragma once
// Which fields of a script class are serialized, which classes may be nested objects, and
// the view of an array or list field.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoArray.h"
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
    // (Inline, with the store below: the streamed transfers call them for every collection.)
    [[gnu::always_inline]] ArrayInfo GetArray() const
    {
        ArrayInfo result;
        if (m_Owner.data == nullptr)
            return result;
        MonoObject* held = *reinterpret_cast<MonoObject**>(m_Owner.FieldAddress(m_FieldOffset));
        if (!m_IsList)
        {
            auto* array = static_cast<MonoArray*>(held);
            result.array = array;
            result.count = array != nullptr ? int64_t(array->length) : -1;
            return result;
        }
        auto* list = static_cast<System::Collections::Generic::ListBase*>(held);
        if (list == nullptr)
            return result;
        result.array = list->_items.Get();
        const int64_t capacity = result.array != nullptr ? int64_t(result.array->length) : 0;
        // A list whose size claims more than its array holds is seen as holding what the array has.
        result.count = list->_size < 0 ? 0 : (list->_size > capacity ? capacity : list->_size);
        if (result.array == nullptr)
            result.count = 0;
        return result;
    }
    // Stores the array; for a list also its size, and the list into its field (a null list
    // field gets a new list).
    [[gnu::always_inline]] void SetArray(const ArrayInfo& info)
    {
        if (m_Owner.data == nullptr)
            return;
        MonoObject* held = *reinterpret_cast<MonoObject**>(m_Owner.FieldAddress(m_FieldOffset));
        // A reused array is already in place: no reference to move.
        if (!m_IsList && held == info.array)
            return;
        if (m_IsList && held != nullptr)
            StoreInList(*static_cast<System::Collections::Generic::ListBase*>(held), info);
        else
            SetArrayCreatingList(info);
    }
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    [[gnu::always_inline]] static void StoreInList(System::Collections::Generic::ListBase& list, const ArrayInfo& info)
    {
        if (list._items.Get() != info.array)
            list._items = info.array;
        list._size = info.array != nullptr ? int32_t(info.count < 0 ? 0 : info.count) : 0;
        ++list._version;
    }
    // The array moved into the field, or a list made for a null list field.
    void SetArrayCreatingList(const ArrayInfo& info);

    GeneralMonoObject m_Owner;
    int m_FieldOffset = 0;
    bool m_IsList = false;
    ScriptingClassPtr m_ListClass = nullptr;
    ScriptingClassPtr m_ElementClass = nullptr;
};
