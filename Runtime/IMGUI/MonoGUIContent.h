#pragma once
// The scripts' content object (what a control shows) as its script class lays it out: the
// script API registers its GUIContent class over this type, and the native GUI converts it.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct GUIContent;

struct MonoGUIContent : MonoObject
{
    MonoString* m_Text = nullptr;
    MonoObject* m_Image = nullptr; // a texture's wrapper
    MonoString* m_Tooltip = nullptr;
};

// Copies text and tooltip (nothing borrows a script string) and takes the image's instance id;
// a null object is a warning and empty content.
void MonoGUIContentToNative(ScriptingObjectPtr content, GUIContent& out);
// The conversion into the one temporary content, valid until the next conversion.
GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content);
