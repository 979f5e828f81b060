/*
 * Creates the cell objects for a package and runs its refresh and selection. Flush drops the old
 * selection, fits the cell size, then lets the derived class fill the cells. SelectCell in the
 * header stores the new selection before it calls SelectionEvent, which reads it for the tip.
 */
#include "game/VqGUI/Item/PackageCells.h"

#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "scripting-api/UI/GridLayoutGroup.h"

namespace VqGUI::ItemGui
{
OrvaneEngine::GameObjectRef MakeCellObject(const OrvaneEngine::ObjectRef<>& prefab, const ScriptRef<MonoObject>& parent)
{
    if (!prefab)
        return OrvaneEngine::GameObjectRef();
    const OrvaneEngine::GameObjectRef made(OrvaneEngine::ObjectRefBase::Instantiate(prefab).GetWrapper());
    if (!made)
        return OrvaneEngine::GameObjectRef();
    if (const OrvaneEngine::GameObjectRef under = PartObject(parent))
        OrvaneEngine::TransformRef(made.get_transform())
            .SetParent(OrvaneEngine::TransformRef(under.get_transform()), false);
    return made;
}

void PackageBase::Flush()
{
    const OrvaneEngine::GameObjectRef own = OwnObject(this);
    if (!own || !own.get_activeInHierarchy())
        return;
    selectedCell = nullptr;
    selectedItem = nullptr;
    FitSize();
    FlushPackage();
}

void PackageBase::FitSize()
{
    FitSquareCells(LivePart<OrvaneEngine::UI::GridLayoutGroup>(grid), PartRect(viewport));
}

void PackageBase::SelectionEvent(int kind)
{
    if (kind == 0)
    {
        if (selectedItem)
            ZQ::OpenTip(selectedItem);
        return;
    }
    if (kind != 2)
        return;
    // Calls a copy, so a handler that replaces or clears onSelect does not destroy the function
    // while it is running.
    const std::function<void()> run = onSelect;
    if (run)
        run();
}
} // namespace VqGUI::ItemGui
