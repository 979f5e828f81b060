// The controller's view side in its first form: one main view in portrait, shown once the
// first scene is loaded, with the first frame rendered without presenting.
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/UI/OrvaneView.h"

OrvaneView* OrvaneAppController::CreateOrvaneView()
{
    return new OrvaneView();
}

void OrvaneAppController::CreateUI()
{
    m_CurOrientation = 1; // portrait
}

void OrvaneAppController::ShowGameUI()
{
    _orvaneAppReady = true;
    _skipPresent = true;
    OrvaneRepaint();
    _skipPresent = false;
}

void OrvaneAppController::CheckOrientationRequest()
{
    // Portrait only until the view controllers exist.
}

bool OrvaneAppController::CreateSnapshotView()
{
    return _ios80orNewer;
}
