/*
 * Carries script calls on a light over to the native component, which keeps its values in a
 * parameter block that several holders may share. The instance members defined here resolve the
 * light anew through Native() and keep no pointer to it. Writes go either through a native setter
 * or straight into the block; a direct write unshares the block first, and range, spot angle and
 * cookie size then also need Precalc(). Enumerations and light events pass InRange before anything
 * changes. GetLights works without a handle, filtering the light manager's list.
 */
#include "scripting-api/LightRef.h"

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/QualitySettings.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
// Compared unsigned, so a negative value is out of range as well.
bool InRange(int value, int last)
{
    // The bound is inclusive: with last = 3, the value 3 passes, 4 fails, and -1 converts to
    // 4294967295 and fails too. last itself must not be negative, or it would turn into a huge
    // bound that lets almost anything through.
    return static_cast<unsigned>(value) <= static_cast<unsigned>(last);
}

// Turns a script event into the plain index the native command buffer calls take, raising before
// such a call can see a bad one.
int CheckedLightEvent(LightEvent event)
{
    const int index = static_cast<int>(event);
    // InRange takes the last valid value, not a count, hence the minus one.
    if (!InRange(index, kLightRenderEventCount - 1))
        Scripting::RaiseArgumentException("Invalid value for light event");
    return index;
}
} // namespace

LightRef LightRef::From(::Light* light)
{
    return FaceOf<LightRef>(light);
}

::Light& LightRef::Native() const
{
    // The cast is unchecked, so the handle must wrap a light; a null or destroyed one has already
    // raised inside NativeObjectOrRaise.
    return static_cast<::Light&>(NativeObjectOrRaise(GetWrapper()));
}

LightType LightRef::get_type() const
{
    // Script and native types are converted by number alone, here and in the setter, so the two
    // enumerations must keep the same values.
    return static_cast<LightType>(Native().GetType());
}
void LightRef::set_type(LightType value) const
{
    ::Light& light = Native();
    // The light is resolved before the value is looked at, so a destroyed light given a bad type
    // raises the null-reference exception and not this one. kLightArea is the last type accepted;
    // a type added after it would be refused until this bound moves.
    if (!InRange(static_cast<int>(value), kLightArea))
        Scripting::RaiseArgumentException("Invalid value for type");
    light.SetType(static_cast<::LightType>(value));
}
Color LightRef::get_color() const
{
    const ColorRGBAf c = Native().GetColor();
    return Color(c.r, c.g, c.b, c.a);
}
void LightRef::set_color(const Color& value) const
{
    // The four channels pass as floats with no clamping here, so a component above 1 reaches the
    // native setter unchanged.
    Native().SetColor(ColorRGBAf(value.r, value.g, value.b, value.a));
}
float LightRef::get_intensity() const
{
    return Native().GetIntensity();
}
void LightRef::set_intensity(float value) const
{
    Native().SetIntensity(value);
}
float LightRef::get_bounceIntensity() const
{
    return Native().GetBounceIntensity();
}
void LightRef::set_bounceIntensity(float value) const
{
    Native().SetBounceIntensity(value);
}
LightShadows LightRef::get_shadows() const
{
    // Reading needs no private copy of the block; only writes have to unshare it.
    return static_cast<LightShadows>(Native().GetLightData().m_Shadows.m_Type);
}
void LightRef::set_shadows(LightShadows value) const
{
    ::Light& light = Native();
    if (!InRange(static_cast<int>(value), kShadowSoft))
        Scripting::RaiseArgumentException("Invalid value for shadows");
    light.SetShadowType(static_cast<ShadowType>(value));
}

// The shadow parameters and the mask are written into the light's own block.
#define ORVANE_LIGHT_BLOCK_FIELD(Type, name, field)                                                                    \
    Type LightRef::get_##name() const                                                                                  \
    {                                                                                                                  \
        return static_cast<Type>(Native().GetLightData().field);                                                       \
    }                                                                                                                  \
    void LightRef::set_##name(Type value) const                                                                        \
    {                                                                                                                  \
        ::Light& light = Native();                                                                                     \
        light.UnshareLightData();                                                                                      \
        light.GetLightData().field = static_cast<decltype(light.GetLightData().field)>(value);                         \
    }
// Each of these lines makes a getter and a setter. The setter asks for the block again after
// UnshareLightData(), because unsharing can put a new block in place and a reference taken earlier
// would still write to the one others hold. The cast to the field's own type lets the int mask
// share the macro with the floats. Values are stored as given, with no range check.
ORVANE_LIGHT_BLOCK_FIELD(float, shadowStrength, m_Shadows.m_Strength)
ORVANE_LIGHT_BLOCK_FIELD(float, shadowBias, m_Shadows.m_Bias)
ORVANE_LIGHT_BLOCK_FIELD(float, shadowNormalBias, m_Shadows.m_NormalBias)
ORVANE_LIGHT_BLOCK_FIELD(float, shadowNearPlane, m_Shadows.m_NearPlane)
ORVANE_LIGHT_BLOCK_FIELD(int, cullingMask, m_CullingMask)
#undef ORVANE_LIGHT_BLOCK_FIELD

// The range, the spot angle and the cookie size feed the derived values, recomputed after.
#define ORVANE_LIGHT_PRECALC_FIELD(name, field)                                                                        \
    float LightRef::get_##name() const                                                                                 \
    {                                                                                                                  \
        return Native().GetLightData().field;                                                                          \
    }                                                                                                                  \
    void LightRef::set_##name(float value) const                                                                       \
    {                                                                                                                  \
        ::Light& light = Native();                                                                                     \
        light.UnshareLightData();                                                                                      \
        light.GetLightData().field = value;                                                                            \
        light.Precalc();                                                                                               \
    }
ORVANE_LIGHT_PRECALC_FIELD(range, m_Range)
ORVANE_LIGHT_PRECALC_FIELD(spotAngle, m_SpotAngle)
ORVANE_LIGHT_PRECALC_FIELD(cookieSize, m_CookieSize)
#undef ORVANE_LIGHT_PRECALC_FIELD

float LightRef::get_shadowSoftness() const
{
    // Softness and its fade go through the light's own accessors, unlike the four shadow values
    // written directly into the block above.
    return Native().GetShadowSoftness();
}
void LightRef::set_shadowSoftness(float value) const
{
    Native().SetShadowSoftness(value);
}
float LightRef::get_shadowSoftnessFade() const
{
    return Native().GetShadowSoftnessFade();
}
void LightRef::set_shadowSoftnessFade(float value) const
{
    Native().SetShadowSoftnessFade(value);
}
::Texture* LightRef::get_cookie() const
{
    return Native().GetLightData().GetCookie();
}
void LightRef::set_cookie(::Texture* value) const
{
    Native().SetCookie(value);
}
::Flare* LightRef::get_flare() const
{
    return Native().GetLightData().m_Flare;
}
void LightRef::set_flare(::Flare* value) const
{
    Native().SetFlare(value);
}
LightRenderMode LightRef::get_renderMode() const
{
    return static_cast<LightRenderMode>(Native().GetLightData().m_RenderMode);
}
void LightRef::set_renderMode(LightRenderMode value) const
{
    ::Light& light = Native();
    // The script's ForceVertex (2) is the highest mode that passes; 3 or -1 raises and leaves the
    // light's mode alone.
    if (!InRange(static_cast<int>(value), kLightRenderModeNotImportant))
        Scripting::RaiseArgumentException("Invalid value for renderMode");
    light.SetRenderMode(static_cast<::LightRenderMode>(value));
}
bool LightRef::get_alreadyLightmapped() const
{
    return Native().GetLightData().m_ActuallyLightmapped;
}
void LightRef::set_alreadyLightmapped(bool value) const
{
    Native().SetActuallyLightmapped(value);
}

// ---- Command buffers ----

void LightRef::AddCommandBuffer(LightEvent event, Rendering::CommandBuffer* buffer) const
{
    ::Light& light = Native();
    const int index = CheckedLightEvent(event);
    // The script buffer is unwrapped to its native pointer. A null buffer is still passed on, as a
    // null pointer, whereas RemoveCommandBuffer stops at one.
    light.AddCommandBuffer(index, buffer != nullptr ? buffer->NativePtr() : nullptr);
}
void LightRef::RemoveCommandBuffer(LightEvent event, Rendering::CommandBuffer* buffer) const
{
    ::Light& light = Native();
    const int index = CheckedLightEvent(event);
    // Removing a null buffer, or one that has no native buffer behind it, does nothing. The event
    // was checked before this, so a bad event raises even when the buffer is null.
    if (buffer != nullptr && buffer->NativePtr() != nullptr)
        light.RemoveCommandBuffer(index, buffer->NativePtr());
}
void LightRef::RemoveCommandBuffers(LightEvent event) const
{
    ::Light& light = Native();
    light.RemoveCommandBuffers(CheckedLightEvent(event));
}
void LightRef::RemoveAllCommandBuffers() const
{
    Native().RemoveAllCommandBuffers();
}
std::vector<ScriptRef<Rendering::CommandBuffer>> LightRef::GetCommandBuffers(LightEvent event) const
{
    ::Light& light = Native();
    std::vector<ScriptRef<Rendering::CommandBuffer>> buffers;
    // The range expression is evaluated once, so a bad event raises before the first script buffer
    // is made. The result follows the order of the native list.
    for (RenderingCommandBuffer* buffer : light.GetCommandBuffers(CheckedLightEvent(event)))
        buffers.push_back(Rendering::CommandBuffer::Sharing(buffer));
    return buffers;
}
int LightRef::get_commandBufferCount() const
{
    return static_cast<int>(Native().GetCommandBufferCount());
}

// ---- Statics ----

int LightRef::get_pixelLightCount()
{
    // Nothing is kept per light: this getter and its setter forward to the quality settings, so
    // the count applies to them and not to one light.
    return QualitySettings::get_pixelLightCount();
}
void LightRef::set_pixelLightCount(int value)
{
    QualitySettings::set_pixelLightCount(value);
}

// Walks the light manager's whole list on each call and makes a new face for each match, so the
// cost grows with the number of listed lights, not with the number found.
std::vector<LightRef> LightRef::GetLights(LightType type, int layer)
{
    std::vector<LightRef> lights;
    // This must come before the shift below: shifting a 32-bit value by 32 or more, or by a
    // negative amount, is undefined.
    if (!InRange(layer, 31))
        return lights;
    // Layer 5 gives the bit 32. A light with mask 33 (layers 0 and 5) matches, one with mask 31
    // (layers 0 to 4) does not. The unsigned 1 keeps layer 31 from shifting into a sign bit.
    const uint32_t bit = 1u << layer;
    const LightManager& manager = GetLightManager();
    for (size_t i = 0; i < manager.GetLightCount(); ++i)
    {
        ::Light* light = manager.GetLight(i);
        // The list may hold empty slots, which are skipped.
        if (light == nullptr)
            continue;
        const SharedLightData& data = light->GetLightData();
        // The type is not range-checked, unlike in set_type: a number that no light holds simply
        // finds nothing.
        if (data.m_Type == static_cast<int>(type) && (data.m_CullingMask & bit) != 0)
            lights.push_back(From(light));
    }
    return lights;
}

void LightRef::Register()
{
    // The class is declared as a sealed child of Behaviour, so script classes cannot derive from
    // it. Parent and sealing are set before the builder is handed to the shared registration.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Light").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
