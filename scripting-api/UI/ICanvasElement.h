#pragma once
// ICanvasElement: what the canvas update registry rebuilds, and the rebuild phases it runs
// them through, in ascending order.
#include "scripting-api/TransformRef.h"

struct MonoObject;

namespace OrvaneEngine::UI
{
enum class CanvasUpdate : int
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
inline constexpr int kCanvasUpdatePhaseCount = 5;

class ICanvasElement
{
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // Used for sorting and as the context of logged exceptions.
    virtual TransformRef transform() const = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    virtual bool IsDestroyed() const = 0;
    // The script object that implements the element; the registry holds it while it is queued.
    virtual MonoObject& ScriptObject() = 0;
    // Identity by default; elements that stand for something else (a layout root) compare by it.
    virtual int GetHashCode() const;
    virtual bool Equals(const ICanvasElement& other) const { return this == &other; }
    // How the element is named in log texts.
    virtual std::string ToString() const;
};
} // namespace OrvaneEngine::UI
