#pragma once
// The physics step's part in skinning: before the cloth simulation the renderers with cloth
// skin on the CPU and hand their vertices to their cloths; after it, the simulated vertices go
// to the renderers' buffers and their bounds become the cloths'. So far the manager carries
// only this cloth step; the simulation itself belongs to the physics module.
#include <vector>

class PhysicsManager
{
public:
    // Skins every active renderer with cloth (the cloth pass) and remembers which did.
    void UpdateCloths();
    // Uploads what the remembered renderers' cloths produced. A renderer destroyed since the
    // update is skipped.
    void FinishUpdatingCloths();

private:
    // Instance ids, so a renderer that goes between the two calls is not touched.
    std::vector<int> m_SkinnedCloths;
};
