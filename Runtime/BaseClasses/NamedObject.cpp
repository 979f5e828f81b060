/*
 * Holds an object's name, changes it only when the text differs, and passes it through the
 * transfers after the base class's fields.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(NamedObject)

NamedObject::NamedObject(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
    m_Name.create_empty();
}

NamedObject::~NamedObject()
{
    m_Name.cleanup();
}

void NamedObject::SetName(const char* name)
{
    // strcmp must not be given null, so a null name counts as the empty one.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

void RegisterClass_NamedObject()
{
    RegisterInitializeClassCallback(NamedObject::kClassID, &NamedObject::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stream, so this call stays first.
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
