#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"
#include "Platform/Application/SystemServices.h"

void SetStatusBarHidden(bool hidden)
{
    // The controllers' preference first, so that every later layout of the status bar (a
    // rotation) keeps to the flag; then the direct switch, with the slide animation.
    OrvaneViewControllerBase::SetStatusHide(hidden);
    SystemServices::SetStatusBarHidden(hidden, 2);
    SystemServices::SetNeedsStatusBarAppearanceUpdate();
}
