// What the item package and the creature package share: a grid of square cells made from one
// prefab, reused across refreshes and only hidden, never destroyed, with the first cell
// selected after every refresh.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace VqGUI::ItemGui
{
// Instantiates the prefab under the parent's object (world position not kept); an empty
// handle when the prefab is missing.
OrvaneEngine::GameObjectRef MakeCellObject(const OrvaneEngine::ObjectRef<>& prefab,
                                           const ScriptRef<MonoObject>& parent);

// Fills cells for every slot of the container (one per item when it holds more items than
// slots): fill(cell, item or null, index) fills one, select(cell, on) sets a cell's mark. The
// cell at 0 is selected when it holds an item; returns it (null when it is empty).
template<class Cell, class Fill, class Select>
Cell* FillPackageCells(GameLogic::ItemContainer& container, std::vector<ScriptRef<MonoObject>>& cells,
                       const OrvaneEngine::ObjectRef<>& prefab, const ScriptRef<MonoObject>& grid, Fill&& fill,
                       Select&& select)
{
    container.SortItem();
    const int32_t count = std::max(container.ContainerSize, container.GetItemAmount());
    for (size_t i = static_cast<size_t>(std::max(count, 0)); i < cells.size(); ++i)
        SetShown(cells[i], false);
    Cell* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::shared_ptr<GameLogic::Item> item = container.GetItemByIndex(i);
        Cell* cell = static_cast<size_t>(i) < cells.size() ? LivePart<Cell>(cells[static_cast<size_t>(i)]) : nullptr;
        if (cell == nullptr)
        {
            const OrvaneEngine::GameObjectRef made = MakeCellObject(prefab, grid);
            cell = made ? made.template GetComponent<Cell>().GetWrapper() : nullptr;
            if (cell == nullptr)
                break;
            if (static_cast<size_t>(i) < cells.size())
                cells[static_cast<size_t>(i)] = cell;
            else
                cells.emplace_back(cell);
        }
        if (const OrvaneEngine::GameObjectRef go = OrvaneEngine::ComponentRef(cell).get_gameObject())
            if (!go.get_activeSelf())
                go.SetActive(true);
        fill(*cell, item, i);
        const bool selected = i == 0 && item != nullptr;
        select(*cell, selected);
        if (selected)
            first = cell;
    }
    return first;
}

// The fields and the refresh both packages share; each names its container and fills its cells.
class PackageBase : public OrvaneEngine::MonoBehaviour
{
public:
    virtual GameLogic::ItemContainer* GetItemContainer() const = 0;
    virtual void FlushPackage() = 0;
    std::shared_ptr<GameLogic::Item> GetCurrentItem() const { return selectedItem; }
    // Nothing while the package is not shown; else forgets the selection, fits and fills.
    void Flush();
    void FitSize();
    const std::vector<ScriptRef<MonoObject>>& Cells() const { return cells; }

    ScriptRef<MonoObject> viewport;
    ScriptRef<MonoObject> grid;
    std::vector<ScriptRef<MonoObject>> cells;
    OrvaneEngine::ObjectRef<> cellPrefab;
    ScriptRef<MonoObject> selectedCell;
    std::shared_ptr<GameLogic::Item> selectedItem;
    std::function<void()> onSelect;

protected:
    // A cell reported an event (kind 0 long press, 1 release, 2 tap): the selection moves to
    // it, a long press opens the item's tip, a tap tells the owner. select(cell, on) marks.
    template<class Cell, class Select>
    void SelectCell(int index, Cell* cell, int kind, Select&& select)
    {
        if (Cell* previous = LivePart<Cell>(selectedCell))
            select(*previous, false);
        if (cell == nullptr)
            return;
        GameLogic::ItemContainer* container = GetItemContainer();
        if (container == nullptr)
            return;
        const std::shared_ptr<GameLogic::Item> item = container->GetItemByIndex(index);
        if (item)
            select(*cell, true);
        selectedCell = cell;
        selectedItem = item;
        SelectionEvent(kind);
    }

private:
    void SelectionEvent(int kind);
};
} // namespace VqGUI::ItemGui
