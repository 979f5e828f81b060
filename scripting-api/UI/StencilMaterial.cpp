/*
 * Hands out shared copies of a material, one for each distinct set of stencil settings, from a
 * single process-wide list. Add looks for a matching entry and raises its count, or copies the
 * base material and configures the copy; Remove finds the entry by the copy and lowers the count.
 * Each Add that returned a variant therefore needs one Remove. The list is used without a lock, so
 * calls must not overlap between threads.
 */
#include "scripting-api/UI/StencilMaterial.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/UI/UIShaderProperties.h"

#include <string>

namespace OrvaneEngine::UI
{
namespace
{
// A variant is the cache's own engine material: it goes when its last holder gives it back.
void DestroyVariant(Material* variant)
{
    // Skips a null variant and also one whose engine material no longer exists.
    if (Orvane::Material* native = variant != nullptr ? variant->Native() : nullptr)
        DestroySingleObject(native);
}
} // namespace

std::vector<StencilMaterial::MatEntry>& StencilMaterial::Entries()
{
    static std::vector<MatEntry> s_Entries;
    return s_Entries;
}

Material* StencilMaterial::Add(Material* baseMaterial, int)
{
    (void)baseMaterial;
    return nullptr;
}

Material* StencilMaterial::Add(Material* baseMaterial, int stencilID, int op, int compareFunction, int colorWriteMask)
{
    return Add(baseMaterial, stencilID, op, compareFunction, colorWriteMask, 255, 255);
}

Material* StencilMaterial::Add(Material* baseMaterial, int stencilID, int op, int compareFunction, int colorWriteMask,
                               int readMask, int writeMask)
{
    // Both conditions count: id 0 with all channels changes nothing, but id 0 with a colour mask
    // of 0 still needs a variant.
    if ((stencilID <= 0 && colorWriteMask == 15) || baseMaterial == nullptr)
        return baseMaterial;

    namespace P = UIShaderProperties;
    const char* const required[] = {P::kStencil,         P::kStencilOp,        P::kStencilComp,
                                    P::kStencilReadMask, P::kStencilWriteMask, P::kColorMask};
    // Checked before the lookup, so a material without these properties never gets an entry.
    for (const char* property : required)
        if (!baseMaterial->HasProperty(property))
        {
            Debug::LogWarning("Material " + baseMaterial->get_name() + " doesn't have a " + property +
                              " property; it is drawn without the stencil.");
            return baseMaterial;
        }

    // The base is matched by identity, not by content. writesStencil is left out because it
    // follows from the operation and the write mask.
    for (MatEntry& entry : Entries())
        if (entry.entryBase.Get() == baseMaterial && entry.refValue == stencilID && entry.stencilOp == op &&
            entry.compareFunc == compareFunction && entry.readBits == readMask && entry.writeBits == writeMask &&
            entry.channelMask == colorWriteMask)
        {
            ++entry.refCount;
            return entry.entryMaterial.Get();
        }

    MatEntry entry;
    entry.refCount = 1;
    entry.entryBase = baseMaterial;
    // A copy, so the settings below do not reach other users of the base material.
    entry.entryMaterial = Scripting::New<Material>(*baseMaterial);
    entry.entryMaterial->set_hideFlags(61);
    entry.refValue = stencilID;
    entry.stencilOp = op;
    entry.compareFunc = compareFunction;
    entry.readBits = readMask;
    entry.writeBits = writeMask;
    entry.channelMask = colorWriteMask;
    // Keeping the stencil (0) or masking out every bit writes nothing: replace (2) with mask 255
    // gives true, with mask 0 false.
    entry.writesStencil = op != 0 && writeMask > 0;

    Material& m = *entry.entryMaterial;
    m.set_name("Stencil Id:" + std::to_string(stencilID) + ", Op:" + std::to_string(op) +
               ", Comp:" + std::to_string(compareFunction) + ", WriteMask:" + std::to_string(writeMask) +
               ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" + std::to_string(colorWriteMask) +
               ", WritesStencil:" + (entry.writesStencil ? "True" : "False") + " (" + baseMaterial->get_name() + ")");
    m.SetInt(P::kStencil, stencilID);
    m.SetInt(P::kStencilOp, op);
    m.SetInt(P::kStencilComp, compareFunction);
    m.SetInt(P::kStencilReadMask, readMask);
    m.SetInt(P::kStencilWriteMask, writeMask);
    m.SetInt(P::kColorMask, colorWriteMask);
    // Optional, unlike the six required properties: a shader without it still gets its variant.
    if (m.HasProperty(P::kUseClipRect))
        m.SetInt(P::kUseClipRect, entry.writesStencil ? 1 : 0);
    // Set either way, because the copy may carry the keyword over from its base.
    if (entry.writesStencil)
        m.EnableKeyword(P::kStencilWriteKeyword);
    else
        m.DisableKeyword(P::kStencilWriteKeyword);

    Entries().push_back(std::move(entry));
    // Read from the list, since the local entry has been moved from.
    return Entries().back().entryMaterial.Get();
}

void StencilMaterial::Remove(Material* customMaterial)
{
    if (customMaterial == nullptr)
        return;
    std::vector<MatEntry>& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].entryMaterial.Get() != customMaterial)
            continue;
        // The cache's count is the variant's life: the engine material goes with the last holder.
        if (--entries[i].refCount == 0)
        {
            // Destroyed before the erase, which drops the entry's reference to it.
            DestroyVariant(entries[i].entryMaterial.Get());
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // A variant belongs to one entry, so the search ends here and never continues with indices
        // shifted by the erase.
        return;
    }
}

void StencilMaterial::ClearAll()
{
    // Ignores the counts: variants still held are destroyed too, and a later Remove for one finds
    // no entry and does nothing.
    for (MatEntry& entry : Entries())
        DestroyVariant(entry.entryMaterial.Get());
    Entries().clear();
}

int StencilMaterial::EntryCountForTests()
{
    return static_cast<int>(Entries().size());
}
} // namespace OrvaneEngine::UI
