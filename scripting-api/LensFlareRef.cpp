/*
 * Connects script objects to native flare assets and lens flare components. The Flare constructor
 * creates a native asset and binds it to the script object, while LensFlareRef wraps a component
 * that exists already and forwards each property to it. Both resolve the native object on each use
 * and raise if it is gone.
 */
#include "scripting-api/LensFlareRef.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
Flare::Flare()
{
    // The leading :: matters: inside this namespace plain Flare means the script class, not the
    // native asset.
    auto* native = static_cast<::Flare*>(::Object::Produce(::Flare::kClassID, 0, kMemDefault, kCreateObjectDefault));
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Binding comes last, after the native asset has been awakened; Native() depends on this link.
    Scripting::ConnectScriptingWrapperToObject(this, native);
}

::Flare& Flare::Native() const
{
    return static_cast<::Flare&>(ObjectRefBase::NativeObjectOrRaise(this));
}

::LensFlare& LensFlareRef::Native() const
{
    return static_cast<::LensFlare&>(NativeObjectOrRaise(GetWrapper()));
}
::Flare* LensFlareRef::get_flare() const
{
    return Native().GetFlare();
}
void LensFlareRef::set_flare(::Flare* value) const
{
    Native().SetFlare(value);
}
float LensFlareRef::get_brightness() const
{
    return Native().GetBrightness();
}
void LensFlareRef::set_brightness(float value) const
{
    Native().SetBrightness(value);
}
float LensFlareRef::get_fadeSpeed() const
{
    return Native().GetFadeSpeed();
}
void LensFlareRef::set_fadeSpeed(float value) const
{
    Native().SetFadeSpeed(value);
}
Color LensFlareRef::get_color() const
{
    const ColorRGBAf& c = Native().GetColor();
    // Returns a copy, so changing a channel has no effect on the flare until the colour goes back
    // through set_color.
    return Color(c.r, c.g, c.b, c.a);
}
void LensFlareRef::set_color(const Color& value) const
{
    Native().SetColor(ColorRGBAf(value.r, value.g, value.b, value.a));
}

void LensFlareRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "LensFlare").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}

void FlareLayerRef::Register()
{
    // Left unsealed, unlike LensFlare above.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "FlareLayer").Parent(EngineClass("Behaviour"));
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
