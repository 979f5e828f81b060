#pragma once
// The carving system as far as the navigation manager drives it: obstacles added and removed by
// handle, the layer whose source tiles changed, and the prepare, carve and apply steps of each
// frame. Carving itself lands with the obstacles; until then nothing is cut.
class NavMeshObstacle;

class NavMeshCarving
{
public:
    void AddObstacle(NavMeshObstacle&, int& handle) { handle = m_NextHandle++; }
    void RemoveObstacle(int& handle) { handle = -1; }
    void SetDirtyLayer(int layer) { m_DirtyLayer = layer; }
    int GetDirtyLayer() const { return m_DirtyLayer; }
    void PrepareCarving() {}
    void Carve() {}
    void ApplyCarveResults() { ++m_Applied; }
    int GetApplyCount() const { return m_Applied; }

private:
    int m_NextHandle = 0;
    int m_DirtyLayer = 0;
    int m_Applied = 0;
};
