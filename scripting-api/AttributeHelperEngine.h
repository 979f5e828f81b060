#pragma once
// The script-class attributes that govern components, and AttributeHelperEngine, through which
// the engine reads them. Each walk starts at the given class and goes toward its bases,
// stopping before MonoBehaviour; an attribute counts for the class that declares it, not for
// its subclasses.
#include "Platform/ManagedRuntime/Corlib.h"

#include <string>

namespace OrvaneEngine
{
struct DisallowMultipleComponent : System::Attribute
{
};
struct ExecuteInEditMode : System::Attribute
{
};
struct HideInInspector : System::Attribute
{
};
struct AddComponentMenu : System::Attribute
{
    std::string m_AddComponentMenu;
    int m_Ordering = 0;
};
struct ContextMenu : System::Attribute
{
    std::string menuItem;
};
struct HelpURLAttribute : System::Attribute
{
    std::string m_Url;
};
struct CreateAssetMenuAttribute : System::Attribute
{
    std::string menuName;
    std::string fileName;
    int order = 0;
};

struct AttributeHelperEngine
{
    // The most basic class of the walk that declares DisallowMultipleComponent, or null.
    static MonoObject* GetParentTypeDisallowingMultipleInclusion(MonoObject* type);
    // Whether a class of the walk declares ExecuteInEditMode.
    static bool CheckIsEditorScript(MonoObject* type);
};

// The attribute classes and AttributeHelperEngine's methods in the engine library.
void RegisterComponentAttributes();
} // namespace OrvaneEngine
