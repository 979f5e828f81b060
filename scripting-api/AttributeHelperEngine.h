#pragma once
// The script-class attributes that govern components, and AttributeHelperEngine, through which
// the engine reads them. Each walk starts at the given class and goes toward its bases,
// stopping before MonoBehaviour; an attribute counts for the class that declares it, not for
// its subclasses.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoTypes.h"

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
    void Construct(MonoString* menu) { Construct(menu, 0); }
    void Construct(MonoString* menu, int order);
    const std::string& get_componentMenu() const { return m_AddComponentMenu; }
    int get_componentOrder() const { return m_Ordering; }

    std::string m_AddComponentMenu;
    int m_Ordering = 0;
};
struct ContextMenu : System::Attribute
{
    void Construct(MonoString* item);

    std::string menuItem;
};
struct HelpURLAttribute : System::Attribute
{
    void Construct(MonoString* url);
    const std::string& get_URL() const { return m_Url; }
    void set_URL(const std::string& url) { m_Url = url; }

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
    // The types the RequireComponent attributes of the walk name, or null when no class of it
    // declares one. A class deriving directly from MonoBehaviour with one such attribute, and
    // none below it, gives that attribute's three slots as they are, nulls included;
    // otherwise the non-null slots of every attribute, from the given class toward its bases.
    static MonoArray* GetRequiredComponents(MonoObject* type);
    // The most basic class of the walk that declares DisallowMultipleComponent, or null.
    static MonoObject* GetParentTypeDisallowingMultipleInclusion(MonoObject* type);
    // Whether a class of the walk declares ExecuteInEditMode.
    static bool CheckIsEditorScript(MonoObject* type);
};

// The attribute classes and AttributeHelperEngine's methods in the engine library.
void RegisterComponentAttributes();
} // namespace OrvaneEngine
