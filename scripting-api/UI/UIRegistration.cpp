/*
 * Registers the UI's script classes with the managed runtime in one pass. Each Register call that
 * takes a parent needs the class returned by an earlier one, so the sequence follows the
 * inheritance tree from UIBehaviour downwards. Some classes also look up others by name while
 * registering, which adds order rules that the parameters do not show. A new class belongs after
 * its parent and after the classes its stored fields refer to.
 */
#include "scripting-api/UI/UIRegistration.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/BaseMeshEffect.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/CanvasScaler.h"
#include "scripting-api/UI/ContentSizeFitter.h"
#include "scripting-api/UI/CoroutineTween.h"
#include "scripting-api/UI/Dropdown.h"
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/EventTrigger.h"
#include "scripting-api/UI/EventSystems/PhysicsRaycaster.h"
#include "scripting-api/UI/EventSystems/StandaloneInputModule.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/GraphicRaycaster.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/Mask.h"
#include "scripting-api/UI/MaskableGraphic.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/RectMask2D.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/ToggleGroup.h"

namespace
{
// Makes a class that scripts can derive from but not instantiate. It starts without stored fields
// or messages; the caller adds those.
MonoClass* AbstractUIClass(const char* name, MonoClass* parent)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", name)
        .Parent(parent)
        .Abstract();
}
} // namespace

void RegisterUIScriptClasses()
{
    using namespace OrvaneEngine::UI;
    MonoClass* uiBehaviour = OrvaneEngine::EventSystems::UIBehaviour::Register();
    LayoutElement::Register();
    MonoClass* layoutGroup = AbstractUIClass("LayoutGroup", uiBehaviour);
    // Messages and stored fields are added to the abstract base itself, before the concrete layout
    // groups are built on it.
    LayoutGroup::AddMessages(layoutGroup);
    LayoutGroup::AddStoredFields(layoutGroup);
    MonoClass* linear = AbstractUIClass("HorizontalOrVerticalLayoutGroup", layoutGroup);
    HorizontalOrVerticalLayoutGroup::AddStoredFields(linear);
    HorizontalLayoutGroup::Register(linear);
    VerticalLayoutGroup::Register(linear);
    GridLayoutGroup::Register(layoutGroup);
    ContentSizeFitter::Register(uiBehaviour);
    AspectRatioFitter::Register(uiBehaviour);
    CanvasScaler::Register(uiBehaviour);
    // The inner call runs first: Graphic is registered under UIBehaviour, and its class becomes
    // the parent of MaskableGraphic. RawImage, Image and Text then hang under that.
    MonoClass* maskable = MaskableGraphic::Register(Graphic::Register(uiBehaviour));
    RawImage::Register(maskable);
    OrvaneEngine::UI::Image::Register(maskable);
    // FontData precedes Text because Text keeps a reference to a FontData record among its stored
    // members.
    FontData::Register();
    Text::Register(maskable);
    MonoClass* selectable = Selectable::Register(uiBehaviour);
    Button::Register(selectable);
    // Toggle::Register finds this class by name for its m_Group field, so swapping the two lines
    // would make that lookup run before the class exists.
    ToggleGroup::Register(uiBehaviour);
    Toggle::Register(selectable);
    Slider::Register(selectable);
    Scrollbar::Register(selectable);
    ScrollRect::Register(uiBehaviour);
    InputField::Register(selectable);
    Dropdown::Register(selectable);
    Dropdown::DropdownItem::Register(uiBehaviour);
    Mask::Register(uiBehaviour);
    RectMask2D::Register(uiBehaviour);
    BaseMeshEffect::Register(uiBehaviour);
    // Shadow must be registered before Outline, which takes it as parent; nesting the calls fixes
    // that order.
    Outline::Register(Shadow::Register());
    PositionAsUV1::Register();
    CoroutineTween::TweenRoutine::Register();
    LayoutRebuilder::StaticInitialize();

    namespace ES = OrvaneEngine::EventSystems;
    ES::RegisterEventDataClasses();
    ES::EventSystem::Register(uiBehaviour);
    // Both concrete input modules share this pointer module, which itself sits on BaseInputModule.
    MonoClass* pointerModule = ES::PointerInputModule::Register(ES::BaseInputModule::Register(uiBehaviour));
    ES::StandaloneInputModule::Register(pointerModule);
    ES::TouchInputModule::Register(pointerModule);
    MonoClass* raycaster = ES::BaseRaycaster::Register(uiBehaviour);
    // The 2D raycaster derives from the physics one, so it is two levels below BaseRaycaster,
    // while GraphicRaycaster is directly below it.
    ES::Physics2DRaycaster::Register(ES::PhysicsRaycaster::Register(raycaster));
    GraphicRaycaster::Register(raycaster);
    ES::EventTrigger::Register();
}
