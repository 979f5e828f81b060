// The script classes of the item and creature windows: cells, packages, menus and tips.
#pragma once

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
inline constexpr const char* kItemGuiNamespace = "VqGUI.Item";
inline constexpr const char* kMonsterGuiNamespace = "VqGUI.Monster";

// Registers every class of both folders, once.
void RegisterItemGuiClasses(MonoImage* image);
// The classes the parts are typed with.
MonoClass* ImageLoadingClass(MonoImage* image);
MonoClass* UITextClass();
MonoClass* UIClass(const char* name);
} // namespace VqGUI::ItemGui
