#pragma once
// The interfaces through which components take part in layout: participants report sizes per
// axis, controllers set rectangles, self controllers drive their own rectangle before the other
// controllers on their object, group controllers drive their children, ignorers can take their
// object out of the parent group.
namespace OrvaneEngine::UI
{
class ILayoutElement
{
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    // A negative value means the participant does not set it.
    virtual float get_minWidth() const = 0;
    virtual float get_preferredWidth() const = 0;
    virtual float get_flexibleWidth() const = 0;
    virtual float get_minHeight() const = 0;
    virtual float get_preferredHeight() const = 0;
    virtual float get_flexibleHeight() const = 0;
    virtual int get_layoutPriority() const = 0;
};

class ILayoutController
{
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class ILayoutSelfController : public virtual ILayoutController
{
};

class ILayoutGroupController : public virtual ILayoutController
{
};

class ILayoutIgnorer
{
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool get_ignoreLayout() const = 0;
};
} // namespace OrvaneEngine::UI
