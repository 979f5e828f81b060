// The base of every cell a recycling scroller shows: it knows which prefab it was made from
// (views are reused only for cells of the same prefab) and which data index it shows now.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::Scroller
{
class ScrollerCellView : public OrvaneEngine::MonoBehaviour
{
public:
    ~ScrollerCellView() override = default;
    int get_dataIndex() const { return m_DataIndex; }
    int get_cellIndex() const { return m_CellIndex; }
    // Called when the scroller asks its visible cells to show their data again.
    virtual void RefreshCellView() {}

    // The registered script class, for the cell views deriving from it.
    static MonoClass* Register(MonoImage* image);
    static MonoClass* ScriptClass();

private:
    friend class RecyclingScroller;
    int m_PrefabId = 0;
    int m_DataIndex = -1;
    int m_CellIndex = -1;
};
} // namespace VqGUI::Scroller
