#pragma once
// Touches as the host's input system hands them to a view: a touch record that keeps its
// identity from its first event to its last (shared, so whoever keeps it sees its later
// updates), the view it began in, and the views themselves as rectangles of the window.
// Records come from the input script (TouchScript.h) or from tests. Main thread only.
#include <memory>
#include <vector>

struct TouchPoint
{
    float x = 0;
    float y = 0;
};

// A view's place in the window (points, origin top-left) and its bounds' size.
class TouchView
{
public:
    TouchView() = default;
    TouchView(float x, float y, float width, float height) : origin{x, y}, width(width), height(height) {}

    TouchPoint origin;
    float width = 0;
    float height = 0;
    bool multipleTouchEnabled = true;
};

enum TouchRecordPhase : int
{
    kTouchRecordBegan = 0,
    kTouchRecordMoved = 1,
    kTouchRecordStationary = 2,
    kTouchRecordEnded = 3,
    kTouchRecordCancelled = 4,
};

enum TouchRecordType : int
{
    kTouchRecordDirect = 0,
    kTouchRecordIndirect = 1,
    kTouchRecordStylus = 2,
};

class TouchRecord
{
public:
    // Locations are in window points; the view converts them.
    TouchPoint LocationInView(const TouchView* view) const { return InView(location, view); }
    TouchPoint PreviousLocationInView(const TouchView* view) const { return InView(previousLocation, view); }
    // Moves the touch: the current location becomes the previous one.
    void MoveTo(TouchPoint windowPoint, double time, int newPhase)
    {
        previousLocation = location;
        location = windowPoint;
        timestamp = time;
        phase = newPhase;
    }

    const TouchView* view = nullptr;
    int phase = kTouchRecordBegan;
    int type = kTouchRecordDirect;
    TouchPoint location;
    TouchPoint previousLocation;
    double timestamp = 0;
    int tapCount = 1;
    float force = 0;
    float maximumPossibleForce = 0;
    float majorRadius = 0;
    float majorRadiusTolerance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;

private:
    static TouchPoint InView(TouchPoint p, const TouchView* view)
    {
        return view ? TouchPoint{p.x - view->origin.x, p.y - view->origin.y} : p;
    }
};

using TouchRef = std::shared_ptr<TouchRecord>;
using TouchSet = std::vector<TouchRef>;
