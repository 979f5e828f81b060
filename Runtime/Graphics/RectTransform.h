#pragma once
// UI::RectTransform: the transform of UI elements. Its rectangle is laid out against the
// parent's rectangle from two anchors, an anchored position, a size delta and a pivot; it
// derives the x and y of the local position from them and, when the rectangle changes,
// updates the child rectangles and sends kOnRectTransformDimensionsChange.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace UI
{
class RectTransform : public Transform
{
    ORVANE_DECLARE_OBJECT(RectTransform, Transform, kClassRectTransform, "RectTransform")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    using DrivenProperties = int;

    RectTransform(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(int supported) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    // ---- Layout values ----
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    static bool CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b);

    // ---- Rectangle ----
    Rectf GetRect();
    Rectf CalculateRectInParentSpace();
    Vector3f CalculateLocalPosition();
    int UpdateCachedRect();
    void DirtyRect();
    void OnTransformChanged(int mask);
    void GetWorldSpace(Vector3f& position, Rectf& rect);
    void SetWorldSpace(Vector3f& position, Rectf& rect);
    const Rectf& GetCachedRectForTests() const { return m_CachedRect; }

    // ---- Driven properties: no effect in this system ----
    void SetDrivenByObject(const Object*) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(DrivenProperties) {}
    DrivenProperties GetDrivenProperties() const { return 0; }
    void SendReapplyDrivenProperties();

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static void DirtyRectRecurse(Transform& transform);

    Rectf m_CachedRect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};
} // namespace UI

void RegisterClass_RectTransform();
