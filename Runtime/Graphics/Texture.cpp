/*
 * Holds the sampling settings of textures, the global limits that bend them, and the map from
 * texture id to object. A setter stores its value and calls ApplySettings, which sends the full
 * set to the device; changing a global limit applies the settings of every loaded texture again.
 * Reloading drops and uploads textures, then lets procedural materials and sprites follow.
 * InitializeClass sets up the map and the device's reload callback, and CleanupClass takes both
 * down. The free functions at the end upload 2D mip data and give decode constants.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Texture)

namespace
{
// The global anisotropic policy: the mode, the levels the modes choose from, and the clamp
// range every texture's level goes through.
Texture::AnisotropicFiltering gAnisoSetting = Texture::kAnisoEnable;
// The next two are inputs, the levels a mode picks from. gUserMinAniso and gUserMaxAniso are the
// result, the range GetAniso clamps to.
int gForceAnisoMinLevel = 9;
int gAnisoMaxLevel = 16;
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
int gMasterTextureLimit = 0;

// Null until InitializeClass or the first insertion. The map does not own the textures it points
// to.
std::map<TextureID, Texture*>* s_TextureIDMap = nullptr;

// Every loaded object of class Texture or a subclass.
template<class Function>
void ForEachTexture(Function function)
{
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(kClassTexture, objects, false);
    for (Object* object : objects)
        function(*static_cast<Texture*>(object));
}

// The reload loops skip objects of this class, because ReloadAll on the procedural materials
// brings their textures back.
constexpr ClassIDType kClassProceduralTexture = static_cast<ClassIDType>(186);

// Procedural materials regenerate their own textures (only while their system runs); sprites
// work out their UVs again from the reloaded textures' sizes.
void ReloadProceduralAndSprites(bool unload, bool load)
{
    if (GetSubstanceSystemPtr() != nullptr)
        ProceduralMaterial::ReloadAll(unload, load);
    if (load)
        Sprite::ReloadAll();
}

void ReloadAllTexturesForDevice()
{
    Texture::ReloadAll(true, true, false);
}

void SetAnisoLimitEnumImpl(Texture::AnisotropicFiltering mode, bool force)
{
    // force is for a caller that has changed the levels behind the mode: the mode is then equal,
    // but the limits must still be worked out again.
    if (mode == gAnisoSetting && !force)
        return;
    gAnisoSetting = mode;
    // With the default levels, enabled gives 1 to 16, forced gives 9 to 16 and disabled gives 1 to
    // 1.
    int minimum = 1, maximum = gAnisoMaxLevel;
    if (mode == Texture::kAnisoForceEnable)
        minimum = gForceAnisoMinLevel;
    else if (mode == Texture::kAnisoDisable)
        maximum = 1;
    TextureSettings::SetAnisoLimits(minimum, maximum);
    // The limits are read only when settings are applied, so loaded textures would keep their old
    // level without this pass. It has to come after SetAnisoLimits.
    ForEachTexture([](Texture& texture) { texture.ApplySettings(); });
}
} // namespace

// ---- TextureSettings ----

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int TextureSettings::GetAniso() const
{
    // Level 0 and nearest filtering opt out completely, even when the global mode forces a
    // minimum.
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    // Under forced limits of 9 to 16, level 4 becomes 9, 12 stays 12 and 20 becomes 16. Under 1 to
    // 1, every level becomes 1.
    return m_Aniso < gUserMinAniso ? gUserMinAniso : std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
                            TextureColorSpace colorSpace, ShadowSamplingMode shadow, bool) const
{
    device.SetTextureParams(texture, dimension, static_cast<TextureFilterMode>(m_FilterMode),
                            static_cast<TextureWrapMode>(m_WrapMode), GetAniso(), m_MipBias, hasMipMap, colorSpace,
                            shadow);
}

void TextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
                            ShadowSamplingMode shadow) const
{
    Apply(GetGfxDevice(), texture, dimension, hasMipMap, colorSpace, shadow, false);
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
}

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

// ---- Texture ----

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // An id is drawn even without a device, so the object can be told apart and entered in the
    // map.
    m_TexID = device ? device->CreateTextureID() : GfxDevice::NextTextureID();
}

Texture::~Texture()
{
    // A texture deleted without the object model's clean-up leaves no entry behind.
    if (m_TexID.m_ID != 0)
        RemoveFromTextureIDMap(m_TexID);
}

intptr_t Texture::GetNativeTexturePtr() const
{
    return IsGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : 0;
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::MainThreadCleanup()
{
    // A zero id means the clean-up is done. The id leaves the map before the device frees it, so
    // no lookup can find this texture under a freed id, and clearing it makes a second pass or the
    // destructor skip the work.
    if (m_TexID.m_ID != 0)
    {
        RemoveFromTextureIDMap(m_TexID);
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeTextureID(m_TexID);
        m_TexID = TextureID();
    }
    Super::MainThreadCleanup();
}

void Texture::Release()
{
    // The object may be gone after this call, so the caller must not touch it again.
    if (--m_RefCount <= 0)
        DestroySingleObject(this);
}

void Texture::ApplySettings()
{
    // Without a device the new value simply stays in its field until settings are next applied.
    if (!IsGfxDevice())
        return;
    // A project in gamma space samples every texture as stored.
    const TextureColorSpace colorSpace =
        GetActiveColorSpace() == 1 ? static_cast<TextureColorSpace>(m_ColorSpace) : kTexColorSpaceLinear;
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode());
}

void Texture::SetFilterMode(int mode)
{
    // An equal value returns early and saves a device call. The other setters below follow the
    // same pattern.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    // A NaN bias never equals itself, so it is stored and applied on every call.
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    // Without a reload only the number changes; loaded textures keep the levels they have on the
    // device.
    if (!reloadTextures)
        return;
    ForEachTexture(
        [](Texture& texture)
        {
            if (texture.GetClassID() == kClassProceduralTexture)
                return;
            texture.UnloadFromGfxDevice(false);
            texture.UploadToGfxDevice();
        });
    ReloadProceduralAndSprites(true, true);
}

int Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    // Ids are collected rather than pointers, so each texture is looked up again just before its
    // turn, and one that no longer resolves is skipped.
    dynamic_array<int> ids;
    Object::FindInstanceIDsOfType(kClassTexture, ids, false);
    for (int id : ids)
    {
        auto* texture = dynamic_object_cast<Texture>(Object::IDToPointer(id));
        if (texture == nullptr || texture->GetClassID() == kClassProceduralTexture)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    // This comes after the loop because sprites depend on the reloaded textures.
    ReloadProceduralAndSprites(unload, load);
}

void Texture::SetAnisoLimit(AnisotropicFiltering mode)
{
    SetAnisoLimitEnumImpl(mode, false);
}

Texture::AnisotropicFiltering Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetGlobalAnisoLimits(int forcedMinimum, int globalMaximum)
{
    // -1 stands for the default: 9 for the forced minimum, 16 for the maximum.
    if (forcedMinimum == -1)
        forcedMinimum = 9;
    if (globalMaximum == -1)
        globalMaximum = 16;
    if (forcedMinimum == gForceAnisoMinLevel && globalMaximum == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = forcedMinimum;
    gAnisoMaxLevel = globalMaximum;
    // The mode has not changed, so only force gets past the early return and brings the new levels
    // to the textures.
    SetAnisoLimitEnumImpl(gAnisoSetting, true);
}

void Texture::AddToTextureIDMap(TextureID id, Texture* texture)
{
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = new std::map<TextureID, Texture*>();
    // emplace leaves an existing entry alone, so with a duplicate id the first texture stays
    // registered.
    s_TextureIDMap->emplace(id, texture);
}

void Texture::RemoveFromTextureIDMap(TextureID id)
{
    if (s_TextureIDMap)
        s_TextureIDMap->erase(id);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (s_TextureIDMap == nullptr)
        return nullptr;
    const auto it = s_TextureIDMap->find(id);
    return it == s_TextureIDMap->end() ? nullptr : it->second;
}

size_t Texture::TextureIDMapSize()
{
    return s_TextureIDMap ? s_TextureIDMap->size() : 0;
}

void Texture::InitializeClass()
{
    // The map may exist already if a texture was added earlier; its entries are then kept.
    if (s_TextureIDMap == nullptr)
        s_TextureIDMap = new std::map<TextureID, Texture*>();
    GfxDevice::SetReloadAllTexturesFunction(&ReloadAllTexturesForDevice);
}

void Texture::CleanupClass()
{
    delete s_TextureIDMap;
    // Null lets later removals, lookups and size queries still work: they do nothing, find nothing
    // or return 0.
    s_TextureIDMap = nullptr;
    GfxDevice::SetReloadAllTexturesFunction(nullptr);
}

bool UploadTexture2DData(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         TextureFormat format, uint32_t uploadFlags, int usageMode, TextureColorSpace colorSpace,
                         int masterTextureLimit, GfxDevice& device)
{
    (void)usageMode; // the device's 2D upload slot has no usage mode here
    // Index of the smallest level. Skipping stops there, so at least one level is left to upload.
    const int last = mipCount - 1;
    // A 64x64 texture with 7 levels and a limit of 4 starts at min(4, 6) = 4. 64 >> 4 is 4, below
    // 8, so skip drops to 3 and the upload begins at 8x8 with 4 levels.
    int skip = std::min(masterTextureLimit, last);
    // Levels below 8x8 are never given up to the master limit.
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    // The levels lie one after another from the largest down, so the bytes of the skipped ones are
    // the offset of the first level used.
    size_t skippedBytes = 0;
    int skipped = 0;
    auto skipLevel = [&]
    {
        // The size must be added before the halving, as it belongs to the level being skipped. The
        // floor of 1 keeps the short side of a narrow image from reaching 0.
        skippedBytes += static_cast<size_t>(CalculateImageSize(width, height, format));
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
    };
    while (skipped < skip)
        skipLevel();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // The device's maximum outranks the 8x8 floor, so more levels may go here. A texture with one
    // level cannot shrink and ends up with the substitute.
    while (skipped < last && (width > maxSize || height > maxSize))
        skipLevel();
    // The last test keeps the data pointer inside the buffer and stops the unsigned subtraction
    // below from wrapping round when the data is shorter than the skipped levels.
    if (width > maxSize || height > maxSize || skippedBytes > dataSize)
    {
        // Alpha 255, red 128, green 128, blue 255; said once per texture.
        static const uint8_t kTooLarge[4] = {0xFF, 0x80, 0x80, 0xFF};
        if (width > maxSize || height > maxSize)
            LogRepeatingStringWithFlags(Format("Texture %u is too large for the device (%dx%d after skipping %d mip "
                                               "levels, maximum %d): a 1x1 substitute is uploaded",
                                               texture.m_ID, width, height, skipped, maxSize),
                                        kLogModeError);
        device.UploadTexture2D(texture, kTexDim2D, kTooLarge, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags, colorSpace);
        // The substitute counts as success, since the texture does have contents to sample.
        return true;
    }
    device.UploadTexture2D(texture, kTexDim2D, data + skippedBytes, static_cast<int>(dataSize - skippedBytes), width,
                           height, format, mipCount - skipped, uploadFlags, colorSpace);
    return true;
}

void RegisterClass_Texture()
{
    RegisterInitializeClassCallback(Texture::kClassID, &Texture::RegisterClass, &Texture::InitializeClass, nullptr,
                                    &Texture::CleanupClass);
}

Vector4f GetTextureDecodeValues(int usageMode, int colorSpace)
{
    // Single-precision constants: 0.01, 2.2, 2^2.2 and 5^2.2.
    const float kDecodeLow = 0.01f;
    const bool linear = colorSpace != 0;
    switch (usageMode)
    {
    case 1:
    case 7:
        return Vector4f(linear ? 4.5947938f : 2.0f, kDecodeLow, 0.0f, 0.0f);
    case 2:
    case 5:
        // The linear pair follows from the gamma pair: 5 becomes 5^2.2 = 34.493244, and 1 becomes
        // 2.2.
        return linear ? Vector4f(34.493244f, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
    case 4:
        // This mode gives the same values in both colour spaces.
        return Vector4f(2.0f, kDecodeLow, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, kDecodeLow, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int usageMode, int colorSpace, float intensity)
{
    const float kDecodeLow = 0.01f;
    const bool linear = colorSpace != 0;
    switch (usageMode)
    {
    case 0:
        return Vector4f(linear ? GammaToLinearSpace(intensity) : intensity, kDecodeLow, 0.0f, 0.0f);
    case 1:
    case 7:
        // The factor 2 is applied before the conversion to linear, whereas modes 2 and 5 convert
        // the intensity alone and multiply by a constant that is already linear.
        return Vector4f(linear ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity, kDecodeLow, 0.0f, 0.0f);
    case 2:
    case 5:
        return linear ? Vector4f(GammaToLinearSpace(intensity) * 34.493244f, 2.2f, 0.0f, 0.0f)
                      : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, kDecodeLow, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, kDecodeLow, 0.0f, 0.0f);
    }
}
