/*
 * Gathers the kit's script classes into one registration call. Each class describes itself in its
 * own static Register, and this function only passes the image on and fixes the order. A new
 * script class needs its header included here and a line in the list.
 */
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"

#include "game/VqGUI/GUICtrl/BatteryStat.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellView.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "game/VqGUI/GUICtrl/CtrlSwitch.h"
#include "game/VqGUI/GUICtrl/CtrlWaitAni.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/DragGestureDetector.h"
#include "game/VqGUI/GUICtrl/HorizontalSwipeEventDetector.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "game/VqGUI/GUICtrl/InputFieldCaret.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "game/VqGUI/GUICtrl/SampleCountdownStarter.h"
#include "game/VqGUI/GUICtrl/TimeWidget.h"
#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "game/VqGUI/Tween/Tween.h"

// Where one class derives from another in the list, the base's line must stay above: Register
// functions such as CtrlWaitLock's look up their parent by C++ type while they run.
void RegisterGUIKitClasses(MonoImage* image)
{
    VqGUI::Tween::TweenRunner::Register(image);
    VqGUI::Scroller::ScrollerCellView::Register(image);
    VqGUI::Scroller::RecyclingScroller::Register(image);
    using namespace VqGUI::GUICtrl;
    // The using directive above covers the controls from here on; classes from the other
    // namespaces are written out in full.
    CtrlWaitLock::Register(image);
    CtrlShowCountDown::Register(image);
    CtrlFakeProgress::Register(image);
    CtrlWaitAni::Register(image);
    ImageAni::Register(image);
    CtrlSwitch::Register(image);
    TimeWidget::Register(image);
    BatteryStat::Register(image);
    DragGestureDetector::Register(image);
    HorizontalSwipeEventDetector::Register(image);
    OrvaneBrightnessController::Register(image);
    // Declared in OrvaneBrightnessController.h together with the controller, so it has no include
    // of its own.
    BrightnessSlider::Register(image);
    CtrlCollapsableCellItem::Register(image);
    CtrlCollapsableCellView::Register(image);
    InputFieldCaret::Register(image);
    SampleCountdownStarter::Register(image);
    VqGUI::Resource::AppleDeviceModelIdentifier::Register(image);
    VqGUI::Resource::SynMemberTitleResource::Register(image);
    VqGUI::Resource::EmotionResource::Register(image);
}
