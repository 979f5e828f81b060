#pragma once
// The realtime-GI data files: one file per 128-bit hash and kind under the scene's GI folder,
// at "<first two hex digits>/<32 hex digits>.<kind>" (the kit's own kinds carry the solver's
// suffix, ".iws.neo"), how one is opened (with the asset-bundle fall-back folder) and read
// into the object the kit or the runtime uses, and the chart mask format.
#include "Platform/GI/KitData.h"

#include <cstdint>
#include <string>

class FileAccessor;
class ProbeSetPositions;
struct Hash128;

namespace Geo
{
class GeoRGBXTexture;
}

// A system's chart mask (the "ecm" file): width, height (int32) then width × height 32-bit
// values, row by row.
struct ChartMask
{
    uint32_t* data = nullptr;
    int width = 0;
    int height = 0;

    static ChartMask* Create(int width, int height);
    // False on a short stream, a negative side or a size past what is left; a mask of no
    // texels loads as it is.
    bool Load(Geo::IGeoStream& stream);
    bool Save(Geo::IGeoStream& stream) const;
    void Release();
};

// −1 and 5 "neo", 0 "ref", 1 "sse", 3 "ps3", anything else "nil".
const char* GetCurrentPlatformExtension(int solverType);

std::string GetRelativeHashFilePath(const Hash128& hash, const std::string& kind);
// A relative folder is taken below the application's data folder.
std::string GetAbsoluteHashFilePath(const std::string& folder, const std::string& relative);
bool OpenFileForReading(FileAccessor& accessor, const std::string& folder, const std::string& relative, bool silent);

// The kind tag of each kind of file, with the solver suffix where the kind has one.
template<class T>
std::string GetHashedDataTag(int solverType);

// Each kind's reader: the kit's readers with their block selection, the visibility block.
template<class T>
T* LoadStream(Geo::IGeoStream& stream);

// Opens and reads the kind; false when the file cannot be opened, or (not silent) when it
// cannot be read. A silent failed read returns true with *out null.
template<class T>
bool ReadHashedData(T** out, const std::string& folder, const Hash128& hash, int solverType, bool silent);

// Frees an object of any kind (null is fine).
void ReleaseHashedData(Enlighten::InputWorkspace* data);
void ReleaseHashedData(Enlighten::PrecomputedVisibilityData* data);
void ReleaseHashedData(Enlighten::ClusterAlbedoWorkspaceMaterialData* data);
void ReleaseHashedData(Enlighten::RadSystemCore* data);
void ReleaseHashedData(Enlighten::RadProbeSetCore* data);
void ReleaseHashedData(Geo::GeoRGBXTexture* data);
void ReleaseHashedData(ChartMask* data);
void ReleaseHashedData(ProbeSetPositions* data);
