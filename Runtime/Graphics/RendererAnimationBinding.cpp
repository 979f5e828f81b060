/*
 * Lets animation curves drive a renderer's material slots and the shader properties it draws with.
 * For both, GenerateBinding parses a curve path into a 32-bit attribute, BindValue turns that into
 * the attribute used while playing, and the get and set calls decode it against the renderer in
 * bound.targetObject. Property values are written to the renderer's own property sheet, so its
 * materials stay unchanged, and are read from that sheet first and from the materials after it.
 * The animation module is handed raw pointers to the two binding objects owned here, so cleanup
 * unregisters them before destroying them.
 */
#include "Runtime/Graphics/RendererAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<RendererAnimationBinding> gRendererBinding;
std::unique_ptr<RendererMaterialAnimationBinding> gMaterialBinding;

constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";

bool BindingPathStartsWith(const std::string& s, const char* prefix)
{
    // A string shorter than the prefix simply compares unequal, so no length check is needed.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

Renderer& BoundRenderer(const OrvaneEngine::Animation::BoundCurve& bound)
{
    // The cast isn't checked at run time. It relies on both bindings being registered for the
    // Renderer class only.
    return *static_cast<Renderer*>(bound.targetObject);
}

// 0-3 for r g b a or x y z w; -1 for any other letter.
int MaterialComponentOf(char c, bool& isColor)
{
    // The position of the letter is the component, so 'b' gives 2 as a colour and 'z' gives 2 as a
    // vector. isColor is written only when a letter matches.
    const char* colors = "rgba";
    const char* vectors = "xyzw";
    for (int i = 0; i < 4; ++i)
    {
        if (c == colors[i])
            return isColor = true, i;
        if (c == vectors[i])
            return isColor = false, i;
    }
    return -1;
}

// Bits 30-31: 0 a vector component, 1 a colour component, 2 a whole float.
uint32_t MaterialAttributeKind(uint32_t attribute)
{
    // GenerateBinding sets the colour bit or the float bit but not both, so it never yields kind
    // 3.
    return attribute >> 30;
}

int MaterialAttributeComponent(uint32_t attribute)
{
    // Two bits, hence 0 to 3. A float attribute leaves them clear and reads as component 0.
    return static_cast<int>((attribute >> kMaterialPropertyComponentShift) & 3u);
}

Prismel::FastPropertyName MaterialAttributeName(uint32_t attribute)
{
    Prismel::FastPropertyName name;
    // The low bits are taken as a name index, which holds only for an attribute that has been
    // through BindValue. In a GenericBinding the same bits are a hash.
    name.index = static_cast<int>(attribute & kMaterialPropertyNameMask);
    return name;
}

const Prismel::KeptPropertyName kEmissionColorName("_EmissionColor");
} // namespace

// ---- Material slots ----

bool RendererAnimationBinding::GenerateBinding(const std::string& path, bool isPPtrCurve,
                                               OrvaneEngine::Animation::GenericBinding& binding) const
{
    if (!isPPtrCurve || path.find(']') == std::string::npos || !BindingPathStartsWith(path, kMaterialSlotPrefix))
        return false;
    // Parsing starts right after the bracket: "m_Materials.Array.data[2]" gives slot 2. The slot
    // isn't compared with the material count, which needs a renderer; the get and set calls do
    // that.
    const int slot = StringToInt(path.c_str() + path.find('[') + 1);
    if (slot == -1)
        return false;
    binding.attribute = static_cast<uint32_t>(slot);
    return true;
}

int RendererAnimationBinding::BindValue(Object&, const OrvaneEngine::Animation::GenericBinding& binding,
                                        OrvaneEngine::Animation::BoundCurve& bound) const
{
    // A slot number means the same for any renderer, so there is nothing to look up.
    bound.attribute = binding.attribute;
    return kBindMaterialReference;
}

void RendererAnimationBinding::SetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound, int instanceID) const
{
    Renderer& renderer = BoundRenderer(bound);
    const int slot = static_cast<int>(bound.attribute);
    // Animation never grows the slots.
    if (slot >= 0 && slot < renderer.GetMaterialCount())
        renderer.SetMaterial(PPtr<Orvane::Material>::FromInstanceID(instanceID), slot);
}

int RendererAnimationBinding::GetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const int slot = static_cast<int>(bound.attribute);
    // The material count can change after binding, so the slot is checked at each read and a slot
    // that isn't there reads as 0.
    if (slot < 0 || slot >= renderer.GetMaterialCount())
        return 0;
    return renderer.GetMaterial(slot).GetInstanceID();
}

// ---- Material property values ----

bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& path, bool isPPtrCurve,
                                                       OrvaneEngine::Animation::GenericBinding& binding) const
{
    if (isPPtrCurve || !BindingPathStartsWith(path, kMaterialPropertyPrefix))
        return false;
    const std::string part = path.substr(std::strlen(kMaterialPropertyPrefix));
    // For "material._Color.g" the part is "_Color.g" and the dot is at 6, giving the name
    // "_Color", component 1 and the colour bit. "material._Cutoff" has no dot, so all of "_Cutoff"
    // is the name of a float.
    const size_t dot = part.find('.');
    std::string name;
    uint32_t bits = 0;
    if (dot == std::string::npos)
    {
        name = part;
        bits = kMaterialPropertyFloatBit;
    }
    else
    {
        bool isColor = false;
        // Exactly one character must follow the first dot, so "_Color.rg" and "_Color." are
        // refused before part[dot + 1] is read.
        const int component = part.size() == dot + 2 ? MaterialComponentOf(part[dot + 1], isColor) : -1;
        if (component < 0)
            return false;
        name = part.substr(0, dot);
        bits = (static_cast<uint32_t>(component) << kMaterialPropertyComponentShift) |
               (isColor ? kMaterialPropertyColorBit : 0u);
    }
    // Interned now so that binding can find the name again by its hash.
    Prismel::FastPropertyName interned;
    interned.Init(name.c_str());
    // The name's hash fills the low 28 bits; component and kind lie above the mask, so the two
    // halves can be joined without overlapping.
    binding.attribute = (Prismel::GenerateFastPropertyName28BitHash(name.c_str()) & kMaterialPropertyNameMask) | bits;
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object&, const OrvaneEngine::Animation::GenericBinding& binding,
                                                OrvaneEngine::Animation::BoundCurve& bound) const
{
    Prismel::FastPropertyName name;
    name.InitBy28BitHash(binding.attribute & kMaterialPropertyNameMask);
    // Only the low bits change, from the name's hash to its index; component and kind are carried
    // over. This spares the get and set calls the lookup by hash.
    bound.attribute = (static_cast<uint32_t>(name.index) & kMaterialPropertyNameMask) |
                      (binding.attribute & ~kMaterialPropertyNameMask);
    return kBindFloatValue;
}

void RendererMaterialAnimationBinding::SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound,
                                                     float value) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = bound.attribute;
    const Prismel::FastPropertyName name = MaterialAttributeName(attribute);
    const uint32_t kind = MaterialAttributeKind(attribute);
    // Left before the sheet is requested, because that request alone would give the renderer a
    // sheet or copy a shared one.
    if (kind == 3)
        return;
    ShaderPropertySheet& sheet = renderer.GetCustomPropertiesRememberToUpdateHash();
    const int component = MaterialAttributeComponent(attribute);
    // A vector or colour curve carries one component, so a full colour arrives in four separate
    // calls.
    if (kind <= 1)
        sheet.SetVectorIndexed(name, component, value, Vector4f(0, 0, 0, 0));
    else
        sheet.SetFloat(name, value);
    // Needed after every change: the getter above leaves the stored hash to its caller, and it
    // would otherwise still describe the old contents.
    sheet.ComputeHash();
    // The realtime emission of the renderer follows its colour once its last colour component
    // of interest (b) is written; without the realtime lighting module there is no one to tell.
    // A renderer without a realtime lightmap reads index -1 here (stored 0xFFFF); 0xFFFE marks
    // one that is not lit by it either.
    IEnlighten* enlighten = GetIEnlighten();
    const int realtimeIndex = renderer.GetLightmapIndexInt(kDynamicLightmap);
    // With r, g and b written in that order, the lighting is told once, when all three are new,
    // instead of at each component. A vector curve's z counts as well, since kinds 0 and 1 are
    // treated alike.
    if (kind <= 1 && component == 2 && name == kEmissionColorName.Get() && realtimeIndex >= 0 &&
        realtimeIndex < 0xFFFE && enlighten != nullptr)
    {
        // The call carried only one component, so the whole colour is read back from the sheet.
        const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kVector);
        if (index >= 0)
        {
            const Vector4f color = sheet.GetVectorValueInsRGBSpace(index);
            enlighten->FastUpdateEmissive(renderer, ColorRGBAf(color.x, color.y, color.z, color.w));
        }
    }
}

float RendererMaterialAnimationBinding::GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t attribute = bound.attribute;
    const Prismel::FastPropertyName name = MaterialAttributeName(attribute);
    const uint32_t kind = MaterialAttributeKind(attribute);
    const int component = MaterialAttributeComponent(attribute);
    // An override on the renderer hides the material's value, so it is asked first. A sheet
    // without this property falls through to the materials.
    if (const ShaderPropertySheet* sheet = renderer.GetCustomProperties())
    {
        if (kind <= 1)
        {
            const int index = sheet->FindPropertyIndex(name, ShaderPropertySheet::kVector);
            if (index >= 0)
                return sheet->GetVectorValueInsRGBSpace(index)[component];
        }
        else if (kind == 2)
        {
            const int index = sheet->FindPropertyIndex(name, ShaderPropertySheet::kFloat);
            if (index >= 0)
                return sheet->GetFloatValueInsRGBSpace(index);
        }
    }
    // The first material that has the property decides, and later slots are not looked at. Empty
    // slots are skipped.
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Orvane::Material* material = renderer.GetMaterial(slot);
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (kind <= 1)
        {
            const ColorRGBAf c = material->GetColor(name);
            // Copied into an array so that the component number can select the channel.
            const float values[4] = {c.r, c.g, c.b, c.a};
            return values[component];
        }
        return material->GetFloat(name);
    }
    // Reached when neither the sheet nor any material has the property.
    return 0.0f;
}

// ---- Registration ----

void InitializeRendererAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module nothing is created, and cleanup recognises this by the null
    // pointer.
    if (animation == nullptr)
        return;
    gRendererBinding = std::make_unique<RendererAnimationBinding>();
    gMaterialBinding = std::make_unique<RendererMaterialAnimationBinding>();
    // Both are registered under the same class ID and told apart by the binding kind.
    animation->RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBinding, gRendererBinding.get());
    animation->RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialPropertyBinding, gMaterialBinding.get());
}

void CleanupRendererAnimationBindingInterface()
{
    // The module must not keep calling objects that are gone.
    if (IAnimation* animation = GetIAnimation(); animation != nullptr && gRendererBinding != nullptr)
    {
        // Registering null under the same class and kind takes the binding's place, so the module
        // no longer holds a pointer to it.
        animation->RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBinding, nullptr);
        animation->RegisterIAnimationBinding(Renderer::kClassID, kRendererMaterialPropertyBinding, nullptr);
    }
    // Runs even when nothing was registered; resetting an empty pointer does nothing, so cleanup
    // may be called again or without initialisation.
    gRendererBinding.reset();
    gMaterialBinding.reset();
}
