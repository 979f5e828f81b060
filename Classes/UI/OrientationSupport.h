#pragma once
// Orientation helpers of the view layer. Interface orientations (1 portrait, 2 upside down,
// 3 and 4 the landscape sides) and the engine's ScreenOrientation share their numbers: engine
// landscape left (3) is interface orientation 3, whatever the interface calls it.
#include "Platform/Application/Geometry.h"

// Below 5 unchanged, anything else portrait (1).
int ConvertToIosScreenOrientation(int orientation);
int ConvertToOrvaneScreenOrientation(int orientation);

CGAffineTransform TransformForOrientation(int orientation);
// What turns content shown for `from` into content shown for `to`.
CGAffineTransform TransformBetweenOrientations(int from, int to);
// The orientation reached by turning `orientation` by the transform's angle (quarter turns).
int OrientationAfterTransform(int orientation, const CGAffineTransform& transform);
// The transform and bounds size OrientView gives a view that the system does not rotate:
// `current` is its transform now, `size` its bounds size.
struct OrientedView
{
    CGAffineTransform transform;
    CGSize boundsSize;
};
OrientedView OrientViewGeometry(const CGAffineTransform& current, CGSize size, int controllerOrientation,
                                int orientation, bool ios8OrNewer);

// Scripts changed the enabled orientations: the system re-reads the root controller's.
void OrvaneNotifyAutoOrientationChange();
