#pragma once
// EditorExtension: the common base of game objects, components and named objects. It adds
// no fields.
#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    ORVANE_DECLARE_OBJECT(EditorExtension, Object, kClassEditorExtension, "EditorExtension")
public:
    EditorExtension(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
void RegisterClass_EditorExtension();
