// A horizontal row of pages that snaps to the page nearest a centre marker once the player lets
// go. Parts: "Content" (the moving row, its children the pages) and "Center" (the marker).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <functional>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI
{
// The snapping's arithmetic: the nearest page of the distances (the last of those within 0.01
// of the smallest) and the content's x for a page.
struct PageSnap
{
    static int NearestPage(const std::vector<float>& distances);
    static float PageX(int page, int pageDistance) { return static_cast<float>(page * -pageDistance); }
};

class ScrollRectSnap : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kLerpSpeed = 12.0f;

    void Start();
    void Update();
    void LerpToPanel(int x);
    void ChangeToPanel(int page);
    void StartDrag() { m_Dragging = true; }
    void EndDrag();

    int PageDistance() const { return m_PageDistance; }
    int NearestPage() const { return m_NearestPage; }
    std::function<void(int)> pageChosen;
    static MonoClass* Register(MonoImage* image);

private:
    std::vector<float> m_Distances;
    bool m_Dragging = false;
    int m_PageDistance = 0;
    int m_NearestPage = 0;
};
} // namespace VqGUI
