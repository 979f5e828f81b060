#pragma once
// NamedObject: the abstract base of assets with a name ("m_Name").
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Utilities/ConstantString.h"

class NamedObject : public EditorExtension
{
    ORVANE_DECLARE_OBJECT(NamedObject, EditorExtension, kClassNamedObject, "NamedObject")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    NamedObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Equal names (byte comparison) keep the current string untouched.
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    ConstantString m_Name;
};
void RegisterClass_NamedObject();
