/*
 * Finds GI files by hash, turns their bytes into objects and frees those objects again.
 * ReadHashedData drives a load: it builds a path from the hash and the kind's tag, has
 * OpenFileForReading open it, and passes a stream to ReadGIObject, which uses either the type's
 * own Load or a LoadStream specialisation. A loaded object belongs to the caller until it goes to
 * the ReleaseHashedData overload for its type. The chart mask's storage, reading and writing are
 * handled here as well.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "Runtime/File/DataPaths.h"
#include "Runtime/GI/Enlighten/OrvaneGeoStream.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <new>
#include <type_traits>

// ---- Chart mask ----

ChartMask* ChartMask::Create(int width, int height)
{
    // Null is returned only when the object itself cannot be allocated. If a side is not positive,
    // or the texels cannot be allocated, the caller gets an empty mask, so data has to be checked
    // separately. The texels are not filled in here.
    void* memory = Geo::AlignedMalloc(sizeof(ChartMask), alignof(ChartMask), "ChartMask");
    if (memory == nullptr)
        return nullptr;
    auto* mask = new (memory) ChartMask();
    if (width > 0 && height > 0)
    {
        mask->data = static_cast<uint32_t*>(
            Geo::AlignedMalloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 16, "ChartMask"));
        if (mask->data != nullptr)
        {
            mask->width = width;
            mask->height = height;
        }
    }
    return mask;
}

// The layout is two 32-bit sides, width then height, followed by 4 bytes a texel: a 3 by 2 mask
// takes 8 + 24 = 32 bytes. After a false return the mask may be partly changed, and ReadGIObject
// releases it.
bool ChartMask::Load(Geo::IGeoStream& stream)
{
    int32_t w = 0, h = 0;
    if (stream.Read(&w, sizeof(w), 1) != 1 || stream.Read(&h, sizeof(h), 1) != 1)
        return false;
    // Widened before multiplying: two large sides must not wrap into a small count.
    const int64_t texels = static_cast<int64_t>(w) * static_cast<int64_t>(h);
    // The signs are tested one by one because two negative sides have a positive product: -2 by -3
    // would pass as 6 texels.
    if (w < 0 || h < 0)
        return false;
    // A zero side is a valid empty mask. Any older buffer stays in place for Release to free, and
    // Save works out zero texels from the sides.
    if (texels < 1)
    {
        width = w;
        height = h;
        return true;
    }
    // Checked before allocating, so a damaged header cannot ask for more memory than the stream
    // has bytes to fill.
    if (static_cast<uint64_t>(texels) * 4u > Geo::BytesLeft(stream))
        return false;
    // The sides are zeroed along with the free, so a failed allocation leaves an empty mask rather
    // than sizes without texels.
    Geo::AlignedFree(data);
    width = height = 0;
    data = static_cast<uint32_t*>(Geo::AlignedMalloc(static_cast<size_t>(texels) * 4u, 16, "ChartMask"));
    if (data == nullptr)
        return false;
    width = w;
    height = h;
    return stream.Read(data, sizeof(uint32_t), static_cast<size_t>(texels)) == static_cast<size_t>(texels);
}

// Writes the layout Load reads. An empty mask is just its two sides, and that counts as success.
bool ChartMask::Save(Geo::IGeoStream& stream) const
{
    const int32_t size[2] = {width, height};
    if (stream.Write(size, sizeof(int32_t), 2) != 2)
        return false;
    const size_t texels = data != nullptr ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    return texels == 0 || stream.Write(data, sizeof(uint32_t), texels) == texels;
}

// Undoes Create in reverse. The object was built with placement new in kit memory, so the
// destructor is called by hand and plain delete must not be used. The pointer is dead afterwards.
void ChartMask::Release()
{
    Geo::AlignedFree(data);
    this->~ChartMask();
    Geo::AlignedFree(this);
}

// ---- Names ----

const char* GetCurrentPlatformExtension(int solverType)
{
    // These strings become part of file names, so changing one makes existing files unfindable. An
    // unknown solver type gets "nil" rather than an error, and a bad value shows up later as a
    // file that fails to open.
    switch (solverType)
    {
    case -1:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    case 2:
        return "nil";
    case 3:
        return "ps3";
    case 4:
        return "nil";
    case 5:
        return "neo";
    default:
        return "nil";
    }
}

// Files are spread over folders named after the first two characters of the hash: a hash starting
// with 3f lies in folder 3f under its full name, with the kind as extension.
std::string GetRelativeHashFilePath(const Hash128& hash, const std::string& kind)
{
    const std::string text = Hash128ToString(hash);
    return AppendPathNameExtension(AppendPathName(text.substr(0, 2), text), kind);
}

std::string GetAbsoluteHashFilePath(const std::string& folder, const std::string& relative)
{
    if (IsAbsoluteFilePath(folder))
        return AppendPathName(folder, relative);
    // Not the working directory: the player's data folder is where relative GI folders live.
    return AppendPathName(AppendPathName(GetAppDataPath(), folder), relative);
}

// silent suppresses the message, not the failure: the result is still false.
bool OpenFileForReading(FileAccessor& accessor, const std::string& folder, const std::string& relative, bool silent)
{
    if (accessor.Open(GetAbsoluteHashFilePath(folder, relative).c_str(), kFilePermissionRead))
        return true;
    if (BeginsWith(folder, "archive:/"))
    {
        // Two components come off the folder before Lightmaps goes on: archive:/a/b/c falls back
        // to archive:/a/Lightmaps.
        const std::string fallback =
            AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder)), "Lightmaps");
        if (accessor.Open(GetAbsoluteHashFilePath(fallback, relative).c_str(), kFilePermissionRead))
            return true;
    }
    if (!silent)
        ErrorString(Format("Failed opening GI file: '%s'.\n", relative.c_str()).c_str());
    return false;
}

// ---- Kinds ----

namespace
{
// Left undefined on purpose of the lookup: a type without a specialisation fails to compile
// instead of getting a wrong file name. kTag is the kind's extension, and kSuffix says whether the
// solver's extension is added to it.
template<class T>
struct GIFileKind;
template<>
struct GIFileKind<Enlighten::InputWorkspace>
{
    static constexpr const char* kTag = "iws";
    static constexpr bool kSuffix = true;
};
// Without the suffix, the path is the same whatever solver type is asked for.
template<>
struct GIFileKind<Enlighten::PrecomputedVisibilityData>
{
    static constexpr const char* kTag = "vis";
    static constexpr bool kSuffix = false;
};
template<>
struct GIFileKind<Enlighten::ClusterAlbedoWorkspaceMaterialData>
{
    static constexpr const char* kTag = "caw";
    static constexpr bool kSuffix = false;
};
template<>
struct GIFileKind<Enlighten::RadSystemCore>
{
    static constexpr const char* kTag = "rsc";
    static constexpr bool kSuffix = true;
};
template<>
struct GIFileKind<Geo::GeoRGBXTexture>
{
    static constexpr const char* kTag = "rgb";
    static constexpr bool kSuffix = false;
};
template<>
struct GIFileKind<ChartMask>
{
    static constexpr const char* kTag = "ecm";
    static constexpr bool kSuffix = false;
};
template<>
struct GIFileKind<Enlighten::RadProbeSetCore>
{
    static constexpr const char* kTag = "rpc";
    static constexpr bool kSuffix = true;
};
template<>
struct GIFileKind<ProbeSetPositions>
{
    static constexpr const char* kTag = "pos";
    static constexpr bool kSuffix = false;
};

// Three types carry their own Create, Load and Release, and a failed Load releases the half-filled
// object, so the caller sees either a loaded object or null. if constexpr keeps each branch from
// being compiled for types that lack those members.
template<class T>
T* ReadGIObject(Geo::IGeoStream& stream)
{
    if constexpr (std::is_same_v<T, Geo::GeoRGBXTexture>)
    {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture != nullptr && !texture->Load(stream, -1))
        {
            texture->Release();
            texture = nullptr;
        }
        return texture;
    }
    else if constexpr (std::is_same_v<T, ChartMask>)
    {
        // Created empty, because Load reads the sides and allocates the texels itself.
        ChartMask* mask = ChartMask::Create(0, 0);
        if (mask != nullptr && !mask->Load(stream))
        {
            mask->Release();
            mask = nullptr;
        }
        return mask;
    }
    else if constexpr (std::is_same_v<T, ProbeSetPositions>)
    {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        if (positions != nullptr && !positions->Load(stream))
        {
            positions->Release();
            positions = nullptr;
        }
        return positions;
    }
    else
    {
        return LoadStream<T>(stream);
    }
}
} // namespace

// For RadSystemCore and solver type 1 this joins "rsc" and "sse"; for ChartMask it is "ecm" with
// any solver type.
template<class T>
std::string GetHashedDataTag(int solverType)
{
    std::string tag = GIFileKind<T>::kTag;
    if (GIFileKind<T>::kSuffix)
        tag = AppendPathNameExtension(tag, GetCurrentPlatformExtension(solverType));
    return tag;
}

// The LoadStream specialisations have to be declared before ReadGIObject is instantiated for their
// types, which the list further down does. A failed read skips the conversion and comes back as
// null.
template<>
Enlighten::InputWorkspace* LoadStream<Enlighten::InputWorkspace>(Geo::IGeoStream& stream)
{
    Enlighten::InputWorkspace* data = Enlighten::ReadInputWorkspaceFromStream(stream, Enlighten::kAllBlocks);
    if (data != nullptr)
        Enlighten::ConvertEndian(Enlighten::eConvertNone, data);
    return data;
}

template<>
Enlighten::RadSystemCore* LoadStream<Enlighten::RadSystemCore>(Geo::IGeoStream& stream)
{
    Enlighten::RadSystemCore* data = Enlighten::ReadRadSystemCoreFromStream(stream, 4);
    if (data != nullptr)
        Enlighten::ConvertEndian(Enlighten::eConvertNone, data);
    return data;
}

template<>
Enlighten::RadProbeSetCore* LoadStream<Enlighten::RadProbeSetCore>(Geo::IGeoStream& stream)
{
    Enlighten::RadProbeSetCore* data = Enlighten::ReadRadProbeSetCoreFromStream(stream, Enlighten::kAllBlocks);
    if (data != nullptr)
        Enlighten::ConvertEndian(Enlighten::eConvertNone, data);
    return data;
}

template<>
Enlighten::ClusterAlbedoWorkspaceMaterialData*
LoadStream<Enlighten::ClusterAlbedoWorkspaceMaterialData>(Geo::IGeoStream& stream)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* data =
        Enlighten::ReadClusterAlbedoWorkspaceMaterialDataFromStream(stream, Enlighten::kAllBlocks);
    if (data != nullptr)
        Enlighten::ConvertEndian(Enlighten::eConvertNone, data);
    return data;
}

template<>
Enlighten::PrecomputedVisibilityData* LoadStream<Enlighten::PrecomputedVisibilityData>(Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    // The count is also the number of bytes that follow, so it is compared with what is left in
    // the stream before anything that size is allocated.
    if (stream.Read(&count, sizeof(count), 1) != 1 || count > Geo::BytesLeft(stream))
        return nullptr;
    Enlighten::PrecomputedVisibilityData* data = Enlighten::CreatePrecomputedVisibilityData(count);
    if (data == nullptr)
        return nullptr;
    if (count > 0)
        stream.Read(data->Bytes(), 1, count);
    // The read's own result is not used; a short or failed read shows up in the stream's state.
    // The object already exists by now and must be freed.
    if (!stream.IsOk())
    {
        Enlighten::FreePrecomputedVisibilityData(data);
        return nullptr;
    }
    Enlighten::ConvertEndian(Enlighten::eConvertNone, data);
    return data;
}

// *out is left untouched when the file cannot be opened, so callers should set it beforehand if
// they mean to look at it.
template<class T>
bool ReadHashedData(T** out, const std::string& folder, const Hash128& hash, int solverType, bool silent)
{
    const std::string relative = GetRelativeHashFilePath(hash, GetHashedDataTag<T>(solverType));
    FileAccessor accessor;
    if (!OpenFileForReading(accessor, folder, relative, silent))
        return false;
    T* data = nullptr;
    {
        // The inner scope destroys the stream, which was built on the accessor, before the
        // accessor is closed.
        OrvaneGeoStream stream(accessor);
        data = ReadGIObject<T>(stream);
    }
    accessor.Close();
    *out = data;
    if (data == nullptr && !silent)
    {
        ErrorString(Format("Failed reading from: '%s'.\n", relative.c_str()).c_str());
        return false;
    }
    return true;
}

// The template bodies live in this .cpp, so other source files can link only against the types
// instantiated here. A new kind needs a GIFileKind, a way to load in ReadGIObject or LoadStream, a
// line in this list and a ReleaseHashedData overload.
#define ORVANE_GI_DATA_KIND(T)                                                                                         \
    template std::string GetHashedDataTag<T>(int);                                                                     \
    template bool ReadHashedData<T>(T**, const std::string&, const Hash128&, int, bool);
ORVANE_GI_DATA_KIND(Enlighten::InputWorkspace)
ORVANE_GI_DATA_KIND(Enlighten::PrecomputedVisibilityData)
ORVANE_GI_DATA_KIND(Enlighten::ClusterAlbedoWorkspaceMaterialData)
ORVANE_GI_DATA_KIND(Enlighten::RadSystemCore)
ORVANE_GI_DATA_KIND(Geo::GeoRGBXTexture)
ORVANE_GI_DATA_KIND(ChartMask)
ORVANE_GI_DATA_KIND(Enlighten::RadProbeSetCore)
ORVANE_GI_DATA_KIND(ProbeSetPositions)
#undef ORVANE_GI_DATA_KIND

// ---- Release ----

void ReleaseHashedData(Enlighten::InputWorkspace* data)
{
    // Each kit type has its own free function, and the overload is picked by the pointer's static
    // type, so a pointer must not be cast to another kind on the way here.
    Enlighten::FreeInputWorkspace(data);
}
void ReleaseHashedData(Enlighten::PrecomputedVisibilityData* data)
{
    Enlighten::FreePrecomputedVisibilityData(data);
}
void ReleaseHashedData(Enlighten::ClusterAlbedoWorkspaceMaterialData* data)
{
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(data);
}
void ReleaseHashedData(Enlighten::RadSystemCore* data)
{
    Enlighten::FreeRadSystemCore(data);
}
void ReleaseHashedData(Enlighten::RadProbeSetCore* data)
{
    Enlighten::FreeRadProbeSetCore(data);
}
void ReleaseHashedData(Geo::GeoRGBXTexture* data)
{
    // Release is a member function, and calling it through a null pointer would be undefined, so a
    // load that gave null can be passed in.
    if (data != nullptr)
        data->Release();
}
void ReleaseHashedData(ChartMask* data)
{
    if (data != nullptr)
        data->Release();
}
void ReleaseHashedData(ProbeSetPositions* data)
{
    if (data != nullptr)
        data->Release();
}
