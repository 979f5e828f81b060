#pragma once
// CanvasGroup: an alpha factor and two interaction switches for a whole subtree. The native
// side uses only the alpha; every change is announced to the subtree.
#include "Runtime/GameCode/Behaviour.h"

class Transform;

namespace UI
{
class Canvas;

class CanvasGroup : public Behaviour
{
    ORVANE_DECLARE_OBJECT(CanvasGroup, Behaviour, 225, "CanvasGroup")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    CanvasGroup(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool flag);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool flag);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool flag);

    void SendCanvasGroupChanged();

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups from transform up to (not including) stop, times
// parentAlpha; a group that ignores its parents ends the walk without parentAlpha.
float CalculateNestedAlpha(const Transform* transform, const Transform* stop, float parentAlpha);
// [0, 1]; NaN and negatives give 0.
float ClampUIAlpha(float value);
} // namespace UI

void RegisterClass_CanvasGroup();
