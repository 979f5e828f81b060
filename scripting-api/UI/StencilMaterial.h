#pragma once
// StencilMaterial: the process-wide cache of the stencil variants of materials that masks and
// masked graphics draw with. Every holder of the same base material and stencil settings shares
// one variant, counted; the variant goes with its last holder.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <vector>

namespace OrvaneEngine
{
class Material;
}

namespace OrvaneEngine::UI
{
// The engine's integers of the stencil state.
namespace Stencil
{
inline constexpr int kKeep = 0;
inline constexpr int kZero = 1;
inline constexpr int kReplace = 2;
inline constexpr int kEqual = 3;
inline constexpr int kAlways = 8;
inline constexpr int kAllChannels = 15;
} // namespace Stencil

class StencilMaterial
{
public:
    // The variant of baseMaterial with these stencil settings. The base material itself (no
    // entry) for a stencil id of 0 or less with all colour channels, for a null material, and,
    // with a warning, for a material whose shader lacks one of the stencil properties.
    static Material* Add(Material* baseMaterial, int stencilID, int op, int compareFunction, int colorWriteMask,
                         int readMask, int writeMask);
    // Read and write masks 255.
    static Material* Add(Material* baseMaterial, int stencilID, int op, int compareFunction, int colorWriteMask);
    // No longer supported: always null.
    static Material* Add(Material* baseMaterial, int stencilID);
    // Gives back one reference; a material the cache does not know is ignored.
    static void Remove(Material* customMaterial);
    static void ClearAll();

    static int EntryCountForTests();

private:
    struct MatEntry
    {
        ScriptRef<Material> entryBase;
        ScriptRef<Material> entryMaterial;
        int refCount = 0;
        int refValue = 0;
        int stencilOp = 0;
        int compareFunc = 8;
        int readBits = 0;
        int writeBits = 0;
        bool writesStencil = false;
        int channelMask = 15;
    };
    static std::vector<MatEntry>& Entries();
};
} // namespace OrvaneEngine::UI
