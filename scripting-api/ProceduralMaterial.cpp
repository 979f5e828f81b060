/*
 * Gives scripts access to native procedural materials and the textures they generate. Getters
 * resolve the native object and convert its answer to script types; setters first pass through
 * Editable, which refuses a frozen material before anything is changed. Materials and textures
 * lead to each other through the two Of functions, which find the script wrapper of a native
 * object. Apart from the property descriptions and pixel arrays, which are copies, state stays in
 * the native objects, so a getter reads what the native side holds at that moment.
 */
#include "scripting-api/ProceduralMaterial.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/ScriptWrapperOf.h"
#include "scripting-api/Texture2D.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// Loading behaviours that generate at load: every one but "do nothing" (0) and "cache only" (5).
bool IsLoadTimeBehavior(int behavior)
{
    // Behaviour 1, which set_isLoadTimeGenerated(true) writes, gives true here; 0, which it writes
    // for false, gives false.
    return behavior != 0 && behavior != 5;
}

::Texture2D* ProceduralInputTexture(Texture2D* texture)
{
    // The alive test comes before NativeRef because a script wrapper can outlive its native
    // texture. A null or destroyed texture both end up as a null input.
    return texture != nullptr && ObjectRefBase::IsNativeObjectAlive(texture) ? &texture->NativeRef() : nullptr;
}
} // namespace

// ---- ProceduralMaterial ----

ProceduralMaterial* ProceduralMaterial::Of(::ProceduralMaterial* native)
{
    return ScriptWrapperOf<ProceduralMaterial>(native);
}

::ProceduralMaterial& ProceduralMaterial::NativeProcedural() const
{
    // The downcast is not checked at run time: it relies on this wrapper standing for a native
    // procedural material and nothing else.
    return static_cast<::ProceduralMaterial&>(NativeRef());
}

::ProceduralMaterial& ProceduralMaterial::Editable(const char* what) const
{
    ::ProceduralMaterial& native = NativeProcedural();
    // The native object is resolved before this test, so a wrapper without one raises the
    // null-reference exception, not the frozen one. Property setters pass the property name, so
    // the text for cacheSize reads "cacheSize() cannot be used anymore".
    if (native.IsFlagSet(::ProceduralMaterial::kFlagFrozen))
        throw System::InvalidOperationException(Format("ProceduralMaterial %s has been frozen with "
                                                       "FreezeAndReleaseSourceData() and %s() cannot be used anymore.",
                                                       native.GetName(), what));
    return native;
}

std::vector<ScriptRef<ProceduralPropertyDescription>> ProceduralMaterial::GetProceduralPropertyDescriptions() const
{
    std::vector<ScriptRef<ProceduralPropertyDescription>> descriptions;
    // Each call builds fresh description objects in the order of the native inputs. Editing one
    // changes nothing in the material; values are set through the SetProcedural methods.
    for (const SubstanceInput& input : NativeProcedural().GetInputs())
    {
        ScriptRef<ProceduralPropertyDescription> d = Scripting::New<ProceduralPropertyDescription>();
        d->name = input.name;
        d->label = input.label;
        d->group = input.group;
        // The cast needs ProceduralPropertyType to keep the same numbering as the native input
        // types.
        d->type = static_cast<ProceduralPropertyType>(input.type);
        // The limits below are copied even when the input is not clamped, so readers have to check
        // hasRange before using minimum and maximum.
        d->hasRange = input.IsFlagSet(kInputClamp);
        d->minimum = input.minimum;
        d->maximum = input.maximum;
        d->step = input.step;
        for (const SubstanceEnumItem& item : input.enumValues)
            d->enumOptions.push_back(item.text);
        d->componentLabels = input.componentLabels;
        descriptions.push_back(std::move(d));
    }
    return descriptions;
}

bool ProceduralMaterial::HasProceduralProperty(const std::string& inputName) const
{
    return NativeProcedural().HasSubstanceProperty(inputName);
}

bool ProceduralMaterial::IsProceduralPropertyVisible(const std::string& inputName) const
{
    return NativeProcedural().IsProceduralInputVisible(inputName);
}

bool ProceduralMaterial::GetProceduralBoolean(const std::string& inputName) const
{
    return NativeProcedural().GetSubstanceBoolean(inputName);
}

float ProceduralMaterial::GetProceduralFloat(const std::string& inputName) const
{
    return NativeProcedural().GetSubstanceFloat(inputName);
}

Vector4 ProceduralMaterial::GetProceduralVector(const std::string& inputName) const
{
    const Vector4f v = NativeProcedural().GetSubstanceVector(inputName);
    return Vector4(v.x, v.y, v.z, v.w);
}

Color ProceduralMaterial::GetProceduralColor(const std::string& inputName) const
{
    const ColorRGBAf c = NativeProcedural().GetSubstanceColor(inputName);
    return Color(c.r, c.g, c.b, c.a);
}

int ProceduralMaterial::GetProceduralEnum(const std::string& inputName) const
{
    return NativeProcedural().GetSubstanceEnum(inputName);
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const std::string& inputName) const
{
    return ScriptWrapperOf<Texture2D>(NativeProcedural().GetSubstanceTexture(inputName));
}

void ProceduralMaterial::SetProceduralBoolean(const std::string& inputName, bool value) const
{
    Editable("SetProceduralBoolean").SetSubstanceBoolean(inputName, value);
}

void ProceduralMaterial::SetProceduralFloat(const std::string& inputName, float value) const
{
    Editable("SetProceduralFloat").SetSubstanceFloat(inputName, value);
}

void ProceduralMaterial::SetProceduralVector(const std::string& inputName, const Vector4& value) const
{
    Editable("SetProceduralVector").SetSubstanceVector(inputName, Vector4f(value.x, value.y, value.z, value.w));
}

void ProceduralMaterial::SetProceduralColor(const std::string& inputName, const Color& value) const
{
    Editable("SetProceduralColor").SetSubstanceColor(inputName, ColorRGBAf(value.r, value.g, value.b, value.a));
}

void ProceduralMaterial::SetProceduralEnum(const std::string& inputName, int value) const
{
    Editable("SetProceduralEnum").SetSubstanceEnum(inputName, value);
}

void ProceduralMaterial::SetProceduralTexture(const std::string& inputName, Texture2D* value) const
{
    // Passing null, or a texture already destroyed, hands the native setter a null texture and
    // raises no exception for the texture itself.
    Editable("SetProceduralTexture").SetSubstanceTexture(inputName, ProceduralInputTexture(value));
}

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& inputName) const
{
    return NativeProcedural().IsSubstancePropertyCached(inputName);
}

void ProceduralMaterial::CacheProceduralProperty(const std::string& inputName, bool value) const
{
    // Changing whether an input is cached counts as an edit, so a frozen material refuses it,
    // while IsProceduralPropertyCached still answers.
    Editable("CacheProceduralProperty").CacheSubstanceProperty(inputName, value);
}

void ProceduralMaterial::ClearCache() const
{
    Editable("ClearCache").ClearCache();
}

// ---- Generation ----

ProceduralCacheSize ProceduralMaterial::get_cacheSize() const
{
    const SubstanceData* data = NativeProcedural().GetData().substanceData;
    // Without package data the answer is None, which is 4; a plain zero would have read as Tiny.
    return data != nullptr ? static_cast<ProceduralCacheSize>(data->cacheSize) : ProceduralCacheSize::None;
}

void ProceduralMaterial::set_cacheSize(ProceduralCacheSize size) const
{
    Editable("cacheSize").SetCacheSize(static_cast<int>(size));
}

int ProceduralMaterial::get_animationUpdateRate() const
{
    return NativeProcedural().GetAnimationUpdateRate();
}

void ProceduralMaterial::set_animationUpdateRate(int rate) const
{
    Editable("animationUpdateRate").SetAnimationUpdateRate(rate);
}

void ProceduralMaterial::RebuildTextures() const
{
    Editable("RebuildTextures").RebuildTextures();
}

void ProceduralMaterial::RebuildTexturesImmediately() const
{
    Editable("RebuildTexturesImmediately").RebuildTexturesImmediately();
}

bool ProceduralMaterial::get_isProcessing() const
{
    return NativeProcedural().IsProcessing();
}

// Static and without a material argument, so the stop is not aimed at one material and no frozen
// check applies.
void ProceduralMaterial::StopRebuilds()
{
    ::ProceduralMaterial::StopProcessing(true);
}

bool ProceduralMaterial::get_isCachedDataAvailable() const
{
    return NativeProcedural().IsCachedDataAvailable();
}

bool ProceduralMaterial::get_isLoadTimeGenerated() const
{
    const ::ProceduralMaterial& native = NativeProcedural();
    // Either source is enough: with the flag set, behaviour 0 still reads as true.
    return native.IsFlagSet(::ProceduralMaterial::kFlagGenerateOnLoad) ||
           IsLoadTimeBehavior(native.GetLoadingBehavior());
}

void ProceduralMaterial::set_isLoadTimeGenerated(bool value) const
{
    // The boolean covers just two behaviours: setting true on a material whose behaviour is 3 asks
    // for 1, so the finer choice is not kept.
    Editable("isLoadTimeGenerated").SetLoadingBehavior(value ? 1 : 0);
}

int ProceduralMaterial::get_loadingBehavior() const
{
    return NativeProcedural().GetLoadingBehavior();
}

bool ProceduralMaterial::get_isSupported()
{
    return ::ProceduralMaterial::IsSubstanceSupported();
}

ProceduralProcessorUsage ProceduralMaterial::get_substanceProcessorUsage()
{
    // The script enum has to match the native numbering, 0 for Unsupported to 3 for All, since the
    // value is cast both here and in the setter.
    return static_cast<ProceduralProcessorUsage>(::ProceduralMaterial::GetProceduralProcessorUsage());
}

void ProceduralMaterial::set_substanceProcessorUsage(ProceduralProcessorUsage usage)
{
    ::ProceduralMaterial::SetProceduralProcessorUsage(static_cast<int>(usage));
}

std::string ProceduralMaterial::get_preset() const
{
    return NativeProcedural().GetPreset();
}

void ProceduralMaterial::set_preset(const std::string& preset) const
{
    Editable("SetPreset").SetPreset(preset);
}

std::vector<ProceduralTexture*> ProceduralMaterial::GetGeneratedTextures() const
{
    std::vector<ProceduralTexture*> textures;
    // One entry per native output, in the same order. An output that resolves to no texture keeps
    // its place as null, so callers should test entries before use.
    for (const PPtr<::ProceduralTexture>& output : NativeProcedural().GetTextures())
        textures.push_back(ProceduralTexture::Of(output));
    return textures;
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& textureName) const
{
    return ProceduralTexture::Of(NativeProcedural().GetGeneratedTexture(textureName));
}

bool ProceduralMaterial::get_isReadable() const
{
    return NativeProcedural().IsFlagSet(::ProceduralMaterial::kFlagReadable);
}

void ProceduralMaterial::set_isReadable(bool readable) const
{
    Editable("isReadable").EnableFlag(::ProceduralMaterial::kFlagReadable, readable);
}

void ProceduralMaterial::FreezeAndReleaseSourceData() const
{
    // Does not go through Editable, so calling it on a material already frozen raises no frozen
    // exception here.
    NativeProcedural().FreezeAndReleaseSourceData();
}

bool ProceduralMaterial::get_isFrozen() const
{
    return NativeProcedural().IsFlagSet(::ProceduralMaterial::kFlagFrozen);
}

void ProceduralMaterial::Register()
{
    EngineClassBuilder("OrvaneEngine", "ProceduralPropertyDescription").CppType<ProceduralPropertyDescription>();
    // The parent repeats the C++ base class, Material; the two need to stay in step.
    EngineClassBuilder("OrvaneEngine", "ProceduralMaterial")
        .Parent(EngineClass("Material"))
        .Sealed()
        .CppType<ProceduralMaterial>();
}

// ---- ProceduralTexture ----

ProceduralTexture* ProceduralTexture::Of(::ProceduralTexture* native)
{
    return ScriptWrapperOf<ProceduralTexture>(native);
}

::ProceduralTexture& ProceduralTexture::NativeRef() const
{
    return static_cast<::ProceduralTexture&>(NativeTexture());
}

int ProceduralTexture::GetProceduralOutputType() const
{
    return NativeRef().GetRecord().type;
}

ProceduralMaterial* ProceduralTexture::GetProceduralMaterial() const
{
    // A texture that has no owning material gives null.
    return ProceduralMaterial::Of(NativeRef().GetOwner());
}

bool ProceduralTexture::get_hasAlpha() const
{
    return NativeRef().GetRecord().alphaSource < 2;
}

bool ProceduralTexture::HasBeenGenerated() const
{
    // Just the generated state counts; a texture in another upload state gives false.
    return NativeRef().GetRecord().uploadState == ProceduralTextureData::kUploadGenerated;
}

int ProceduralTexture::get_format() const
{
    return static_cast<int>(NativeRef().GetDataFormat());
}

std::vector<Color32> ProceduralTexture::GetPixels32(int, int, int, int) const
{
    const ::ProceduralTexture& native = NativeRef();
    // Raising each side to 1 keeps the buffer from being empty: a texture with 0 x 0 data yields a
    // single colour.
    const int width = std::max(native.GetDataWidth(), 1);
    const int height = std::max(native.GetDataHeight(), 1);
    // Widening before the multiplication keeps large sizes exact: 65536 x 65536 would not fit a
    // 32-bit int.
    std::vector<ColorRGBA32> colors(static_cast<size_t>(width) * static_cast<size_t>(height));
    native.GetPixels32(0, 0, width, height, colors.data());
    // The native call fills engine colours, so they are converted to the script colour type at the
    // end.
    return ToScriptArray(colors);
}

void ProceduralTexture::Register()
{
    EngineClassBuilder("OrvaneEngine", "ProceduralTexture")
        .Parent(EngineClass("Texture"))
        .Sealed()
        .CppType<ProceduralTexture>();
}
} // namespace OrvaneEngine
