/*
 * Decides which fields of a script class are serialized and stores arrays and lists back into
 * their owners. InitializeTransferFieldFromScriptingField fills a candidate's record and ends in
 * ShouldTransferField, which relies on that record and tests attributes, type and depth before
 * access. The queue builder carries the flag that limits the depth message to one.
 * SetArrayCreatingList finishes the stores that the inline SetArray does not handle itself.
 */
#include "Runtime/Scripting/Serialization/FieldSelection.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
bool DerivesFromMulticastDelegate(ScriptingClassPtr klass)
{
    // The scripting manager's class is preferred; the core library is searched when there is no
    // manager or it has no such class.
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr delegate = manager != nullptr ? manager->GetCommonClasses().multicastDelegate : nullptr;
    if (delegate == nullptr)
        delegate = mono_class_from_name(mono_get_corlib(), "System", "MulticastDelegate");
    return klass != nullptr && delegate != nullptr && mono_class_is_subclass_of(klass, delegate, false);
}

void ReportDepthLimit(SerializationCommandQueueBuilder& builder, ScriptingClassPtr klass)
{
    if (builder.depthLimitReported)
        return;
    builder.depthLimitReported = true;
    const std::string message =
        Format("Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or "
               "more of your serialized classes.",
               ScriptingClassDisplayName(klass).c_str());
    // The script is looked up on the main thread only. Elsewhere, or when no script is found, the
    // context stays 0 and the message is logged without naming an object.
    int context = 0;
    if (Thread::CurrentThreadIsMainThread())
        if (ScriptingManager* manager = GetScriptingManagerPtr())
            if (MonoScript* script = manager->GetMonoScriptManager().FindRuntimeScript(klass))
                context = script->GetInstanceID();
    ErrorStringObject(message.c_str(), context);
}
} // namespace

std::string ScriptingClassDisplayName(ScriptingClassPtr klass)
{
    const char* name = mono_class_get_name(klass);
    const char* nameSpace = mono_class_get_namespace(klass);
    if (nameSpace == nullptr || nameSpace[0] == '\0')
        return name != nullptr ? name : "";
    return Format("%s::%s", nameSpace, name != nullptr ? name : "");
}

bool IsLinearCollection(ScriptingClassPtr klass, int typeCode)
{
    // The type code alone settles arrays, so klass may be null for them. A multidimensional array
    // such as int[,] has another type code and is not linear.
    return typeCode == MONO_TYPE_SZARRAY || (klass != nullptr && Scripting::IsSystemCollectionsGenericList(klass));
}

ScriptingClassPtr LinearCollectionElementClass(ScriptingClassPtr klass, int typeCode, ScriptingTypePtr fieldType)
{
    if (typeCode == MONO_TYPE_SZARRAY)
        return fieldType != nullptr ? mono_type_get_class(fieldType) : nullptr;
    // A constructed list names its element class (the definition has none).
    return klass != nullptr ? klass->elementClass : nullptr;
}

bool ShouldTransferField(SerializationCommandQueueBuilder& builder, ScriptingClassPtr klass, int depth,
                         TransferField_Info& info, const CoreScriptingClasses& coreClasses)
{
    // Set before the first test, so even a refused field leaves with this value in place of the 0
    // from InitializeTransferFieldFromScriptingField.
    info.metaFlags = kSimpleEditorMask;
    // These attributes win over everything below: a static or readonly field is refused even if it
    // is public or marked for serialization.
    if ((info.fieldAttributes &
         (FIELD_ATTRIBUTE_STATIC | FIELD_ATTRIBUTE_INIT_ONLY | FIELD_ATTRIBUTE_NOT_SERIALIZED)) != 0)
        return false;
    const bool linear = IsLinearCollection(info.fieldClass, info.typeCode);
    if (info.typeCode == MONO_TYPE_CLASS || linear)
    {
        // Collections are judged by their element, so a list of delegates is refused just like a
        // single delegate field.
        ScriptingClassPtr tested =
            linear ? LinearCollectionElementClass(info.fieldClass, info.typeCode, info.fieldType) : info.fieldClass;
        if (DerivesFromMulticastDelegate(tested))
            return false;
    }
    // A class Node with a field of type Node would nest in itself, so the field is refused unless
    // Node derives from the engine's object class. Node[] and longer cycles, such as A holding B
    // holding A, pass this test and are stopped by the depth limit.
    if (info.typeCode == MONO_TYPE_CLASS && info.fieldClass == klass &&
        (coreClasses.object == nullptr || !mono_class_is_subclass_of(klass, coreClasses.object, false)))
        return false;

    // At depths 0 to 7 every remaining field goes on to the name and access tests. At depth 8 an
    // int still does, but a class-typed field or a collection falls through to the report and is
    // dropped.
    if (depth < kMaxSerializationDepth || (info.typeCode != MONO_TYPE_CLASS && !linear))
    {
        if (info.fieldName == nullptr || std::strchr(info.fieldName, '.') != nullptr)
            return false;
        // Access is a number in the masked bits, not a set of flags: public is 6 and protected is
        // 4, so testing for a shared bit would let protected fields through.
        if ((info.fieldAttributes & FIELD_ATTRIBUTE_FIELD_ACCESS_MASK) == FIELD_ATTRIBUTE_PUBLIC)
            return true;
        // This attribute on the class admits all its non-public fields that got this far; without
        // it each one needs its own attribute.
        if (coreClasses.serializePrivateVariables != nullptr &&
            scripting_class_has_attribute(klass, coreClasses.serializePrivateVariables))
            return true;
        return coreClasses.serializeField != nullptr &&
               scripting_field_has_attribute(klass, info.field, coreClasses.serializeField);
    }
    ReportDepthLimit(builder, klass);
    return false;
}

bool InitializeTransferFieldFromScriptingField(TransferField_Info& info, ScriptingFieldPtr field,
                                               ScriptingClassPtr klass, const BuildSerializationCommandQueueArgs& args,
                                               SerializationCommandQueueBuilder& builder,
                                               const CoreScriptingClasses& coreClasses)
{
    info.field = field;
    // The type stays in the record because ShouldTransferField needs it to find an array's element
    // class.
    info.fieldType = mono_field_get_type(field);
    info.typeCode = mono_type_get_type(info.fieldType);
    // An array type's class is its element class; the field's class is what it holds directly.
    info.fieldClass = info.typeCode == MONO_TYPE_SZARRAY ? mono_class_from_mono_type(info.fieldType)
                                                         : mono_type_get_class(info.fieldType);
    info.fieldAttributes = mono_field_get_flags(field);
    info.fieldName = mono_field_get_name(field);
    info.signature = args.signature;
    info.metaFlags = 0;
    info.depth = args.depth;
    // Only the address is kept, so coreClasses must outlive info.
    info.coreClasses = &coreClasses;
    return ShouldTransferField(builder, klass, args.depth, info, coreClasses);
}

bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass)
{
    if (klass == nullptr || (mono_class_get_flags(klass) & TYPE_ATTRIBUTE_SERIALIZABLE) == 0)
        return false;
    // No instance of such a class can be created, so there would be nothing to read the nested
    // data into.
    if (mono_orvane_class_is_abstract(klass) || mono_orvane_class_is_interface(klass))
        return false;
    // Core library classes are refused even when they carry the serializable flag.
    MonoImage* image = mono_class_get_image(klass);
    if (image == nullptr || image == mono_get_corlib())
        return false;
    // Without a loaded script manager (tools, tests of the scripting layer alone) every image
    // but the core library counts as a script assembly.
    MonoManager* manager = GetMonoManagerPtr();
    return manager == nullptr || manager->GetAssemblyIndexFromImage(image) != -1;
}

// ---- Linear collections ----

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& owner, const StaticTransferFieldInfo& info)
    : m_Owner(owner), m_FieldOffset(info.fieldOffset), m_ElementClass(info.classToTransfer)
{
    // Whatever is not a one-dimensional array is taken for a list, without a test here, so the
    // field must already have passed IsLinearCollection.
    m_IsList = info.typeCode != MONO_TYPE_SZARRAY;
    if (m_IsList)
        m_ListClass = info.fieldClass;
}

void LinearCollectionField::SetArrayCreatingList(const ArrayInfo& info)
{
    void* fieldAddress = m_Owner.FieldAddress(m_FieldOffset);
    // Value data inside another object or an array is not itself an object, so the write barrier
    // gets null as owner.
    MonoObject* owner = m_Owner.isReferenceObject ? static_cast<MonoObject*>(m_Owner.data) : nullptr;
    if (!m_IsList)
    {
        // The reference is stored through the barrier so that the runtime learns of it; a plain
        // pointer write would bypass that.
        mono_gc_wbarrier_set_field(owner, fieldAddress, info.array);
        return;
    }
    auto* list = static_cast<System::Collections::Generic::ListBase*>(*reinterpret_cast<MonoObject**>(fieldAddress));
    if (list == nullptr)
    {
        MonoObject* created = mono_object_new(mono_domain_get(), m_ListClass);
        if (created == nullptr)
            return;
        // mono_object_new only allocates, so the constructor must run before StoreInList touches
        // the list's fields.
        mono_runtime_object_init(created);
        list = static_cast<System::Collections::Generic::ListBase*>(created);
        mono_gc_wbarrier_set_field(owner, fieldAddress, created);
    }
    // A count of 3 with an array of 4 slots gives a list of size 3 with one spare slot; with no
    // array the size is 0.
    StoreInList(*list, info);
}
