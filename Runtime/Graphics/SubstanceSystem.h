#pragma once
// The procedural-material system as loading sees it. This build has none, so the pointer is
// null and loads skip it; the class states what the loads would call.
class SubstanceSystem
{
public:
    bool IsProcessing() const { return false; }
    void Update(bool) {}
    // Every load operation counts itself at the start of its thread part.
    void IncrementStartedLoads() { ++m_StartedLoads; }

private:
    int m_StartedLoads = 0;
};

SubstanceSystem* GetSubstanceSystemPtr();
