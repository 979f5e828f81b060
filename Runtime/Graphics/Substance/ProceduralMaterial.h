/*
 * Declares the material object together with the static linking steps that run on the worker. What
 * the worker needs, flags and inputs included, lives in m_Data so that it can be copied as one
 * record; the pending counter, the sizes and the animation timing stay with the object. Inputs are
 * reached by name through FindSubstanceInput, and a changed value shows in the textures after the
 * next generation.
 */
#pragma once
// A material whose textures the kit generates at run time from a compiled package and named
// input values. It owns its output textures, its inputs and a reference to the package asset,
// and embeds the snapshot (ProceduralMaterialData) that is copied to the substance worker
// whenever textures must be generated again.
#include "Runtime/Graphics/Substance/ProceduralMaterialData.h"
#include "Runtime/Graphics/Substance/SubstanceInput.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
struct ColorRGBAf;

class ProceduralMaterial : public Orvane::Material
{
    ORVANE_DECLARE_OBJECT(ProceduralMaterial, Orvane::Material, 185, "ProceduralMaterial")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Bits of m_Data.flags. Transfer passes the whole mask as m_Flags, so a bit's position belongs
    // to the saved format and must not be moved.
    enum Flag : uint32_t
    {
        kFlagLegacy = 1u << 0,
        kFlagAnimated = 1u << 2,
        // Set by Clone while the outputs are still shared; RebuildClone clears it.
        kFlagClone = 1u << 3,
        // Size and random seed are fixed in the linked data: ApplyInputs holds back both values
        // until a write to either one clears the flag.
        kFlagConstSizeAndSeed = 1u << 5,
        kFlagGenerateOnLoad = 1u << 6,
        kFlagSharedLinkedData = 1u << 7,
        kFlagReloaded = 1u << 9,
        // Set when a texture or a required package is missing; the material is then neither queued
        // on awakening nor processed.
        kFlagBroken = 1u << 11,
        kFlagReadable = 1u << 12,
        kFlagLoading = 1u << 15,
        kFlagCacheWritten = 1u << 16,
        // Set when an input changes under loading behaviour 4 or 5, and dropped when the material
        // is read or written.
        kFlagCacheDirty = 1u << 17,
        // Makes cloning, input changes, rebuilds and cache clearing fail once the source data is
        // released.
        kFlagFrozen = 1u << 18,
        // The next generation sends each input and treats each output as altered, then clears
        // this.
        kFlagResendAll = 1u << 19,
    };

    ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void PostInitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    // Has to run again after the package or the textures change. The bool has no effect.
    void AwakeDependencies(bool);
    void FixAlphaSourcesUIDs();
    ProceduralMaterial* Clone();
    // Returns before the textures are ready; RebuildTexturesImmediately is the variant that waits.
    void RebuildTextures();
    void RebuildClone();
    void RebuildTexturesImmediately();
    static void ReloadAll(bool unload, bool load);
    void Clean();
    void SetData(const ProceduralMaterialData& data);

    // ---- Inputs ----
    SubstanceHandle_* GetSubstanceHandle() const;
    SubstanceInput* FindSubstanceInput(const std::string& name);
    const SubstanceInput* FindSubstanceInput(const std::string& name) const;
    bool HasSubstanceProperty(const std::string& name) const { return FindSubstanceInput(name) != nullptr; }
    float GetSubstanceFloat(const std::string& name) const;
    bool GetSubstanceBoolean(const std::string& name) const;
    Vector4f GetSubstanceVector(const std::string& name) const;
    ColorRGBAf GetSubstanceColor(const std::string& name) const;
    int GetSubstanceEnum(const std::string& name) const;
    Texture2D* GetSubstanceTexture(const std::string& name) const;
    void SetSubstanceVector(const std::string& name, const Vector4f& value);
    void SetSubstanceFloat(const std::string& name, float value);
    void SetSubstanceBoolean(const std::string& name, bool value);
    void SetSubstanceColor(const std::string& name, const ColorRGBAf& value);
    void SetSubstanceEnum(const std::string& name, int index);
    void SetSubstanceTexture(const std::string& name, Texture2D* texture);
    void Callback_SetSubstanceInput(SubstanceInput* input, SubstanceValue& value);
    bool IsProceduralInputVisible(const std::string& name) const;
    std::string GetPreset() const;
    bool SetPreset(const std::string& text);
    ProceduralTexture* GetGeneratedTexture(const std::string& name) const;
    bool IsSubstancePropertyCached(const std::string& name) const;
    void CacheSubstanceProperty(const std::string& name, bool cached);
    void ClearCache();
    bool IsCachedDataAvailable() const { return m_Data.IsCachedDataAvailable(); }

    static void SetProceduralProcessorUsage(int usage);
    static int GetProceduralProcessorUsage();
    static void StopProcessing(bool wait);
    static bool IsSubstanceSupported() { return true; }
    static TextureFormat GetSubstanceTextureFormat(int outputFormat, bool);
    void FreezeAndReleaseSourceData();
    // False (after logging the script exception's text) when frozen.
    bool ThrowOrWarnIfMaterialIsFrozen(const char* operation) const;
    void UpdateAnimation(float time);

    // ---- Linking (worker) ----
    static void PackSubstances(std::vector<ProceduralMaterialData*>& list);
    static bool AddSubstanceGraphData(SubstanceData* data, const uint8_t* bytes, size_t size,
                                      std::vector<ProceduralMaterialData*>& list);
    static int ProceduralShuffleOutputs(SubstanceLinkerHandle_* linker, std::vector<ProceduralTextureData>& outputs,
                                        SubstanceInputs& inputs);
    static void ProceduralHandleUIDConflict(SubstanceLinkerHandle_* linker, int type, unsigned int previous,
                                            unsigned int next);
    static ProceduralMaterialData* m_PackedSubstance;

    // ---- Fields ----
    bool IsFlagSet(uint32_t flag) const { return m_Data.IsFlagSet(flag); }
    void EnableFlag(uint32_t flag, bool enabled = true) { m_Data.EnableFlag(flag, enabled); }
    uint32_t GetFlags() const { return m_Data.flags; }
    int GetLoadingBehavior() const { return m_Data.loadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_Data.loadingBehavior = behavior; }
    // Returned by reference so that callers can change the counter.
    int& GetPendingRebuilds() { return m_PendingRebuilds; }
    bool IsProcessing() const { return m_PendingRebuilds != 0; }
    // Gives direct access to the record; changes made this way bypass the frozen check and the
    // correction of input values.
    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    SubstanceInputs& GetInputs() { return m_Data.inputs; }
    const SubstanceInputs& GetInputs() const { return m_Data.inputs; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    void SetSubstancePackage(SubstanceArchive* archive);
    SubstanceArchive* GetSubstancePackage() const;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Takes exponents, not pixels: SetSize(10, 9) means 1024 x 512. Values are stored as given;
    // the range 0 to 11 is enforced when a saved material is read.
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }
    const std::string& GetPrototypeName() const { return m_Data.prototypeName; }
    void SetPrototypeName(const std::string& name) { m_Data.prototypeName = name; }
    void SetCacheSize(int size);

private:
    // Raised by RebuildTextures and RebuildClone, and set to 1 on awakening; a value other than 0
    // means work is outstanding.
    int m_PendingRebuilds = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    // Base-2 exponents: 9 stands for 512 pixels.
    int m_Width = 9;
    int m_Height = 9;
    bool m_GenerateMipmaps = true;
    // Runs parallel to m_Data.outputs, index by index, once AwakeDependencies has linked the
    // material.
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialData m_Data;
    // In milliseconds: 42 allows nearly 24 updates per second.
    int m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
};

void RegisterClass_ProceduralMaterial();
// The module's classes, package asset first.
void RegisterModule_Substance();
