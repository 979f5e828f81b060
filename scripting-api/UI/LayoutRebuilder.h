#pragma once
// LayoutRebuilder: turns "the layout under this rectangle changed" into one layout pass per
// affected layout root. Marking climbs to the topmost parent that lays out its children and
// queues one pooled rebuilder for it; in the Layout phase the rebuilder calculates sizes
// bottom-up and sets rectangles top-down, horizontal before vertical. Two rebuilders of one
// root are equal (the root's instance ID), so a root is queued once per frame.
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ICanvasElement.h"

#include "Platform/ManagedRuntime/MonoObject.h"

#include <vector>

class Transform;

namespace OrvaneEngine::UI
{
class LayoutRebuilder : public MonoObject, public ICanvasElement
{
public:
    void Initialize(const RectTransformRef& controller);
    void Clear();

    // ---- ICanvasElement ----
    void Rebuild(CanvasUpdate executing) override;
    TransformRef transform() const override { return m_ToRebuild; }
    // Back to the pool.
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !m_ToRebuild; }
    MonoObject& ScriptObject() override { return *this; }
    int GetHashCode() const override { return m_CachedHashFromTransform; }
    bool Equals(const ICanvasElement& other) const override { return other.GetHashCode() == GetHashCode(); }
    std::string ToString() const override;

    // Runs the passes at once; nothing is queued.
    static void ForceRebuildLayoutImmediate(const RectTransformRef& layoutRoot);
    // Queues the layout root above the rectangle; a null rectangle does nothing.
    static void MarkLayoutForRebuild(const RectTransformRef& rect);
    // Subscribed to RectTransform.reapplyDrivenProperties.
    static void ReapplyDrivenProperties(const RectTransformRef& driven);
    // Removes every script behaviour that is not active and enabled; the rest keep their order.
    static void StripDisabledBehavioursFromList(std::vector<MonoObject*>& components);

    // The class's static set-up: the subscription to RectTransform.reapplyDrivenProperties.
    static void StaticInitialize();
    // Back to the state after the static set-up.
    static void ResetForTests();
    // Rebuilders the pool has made and holds unused.
    static int PoolCountAllForTests();
    static int PoolCountInactiveForTests();

private:
    static void MarkLayoutRootForRebuild(Transform* controller);

    RectTransformRef m_ToRebuild;
    int m_CachedHashFromTransform = 0;
};
} // namespace OrvaneEngine::UI
