#pragma once
// ShaderVariantCollection: an asset listing, per shader, the variants (a pass light mode with
// a keyword set) whose GPU programs should exist before the first frame; warming it up
// applies each listed variant's pass once, so the device creates its programs then instead of
// at the first real draw. WarmupAllShaders does the same for every variant of every loaded
// shader.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Shader;

class ShaderVariantCollection : public NamedObject
{
    ORVANE_DECLARE_OBJECT(ShaderVariantCollection, NamedObject, 200, "ShaderVariantCollection")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kMaxPassType = 11,
    };

    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        int passType = 0;

        // By pass type, then by the keyword words from the highest down.
        bool operator<(const VariantInfo& other) const;
        bool operator==(const VariantInfo& other) const
        {
            return passType == other.passType && keywords == other.keywords;
        }

        static const char* GetTypeString() { return "VariantInfo"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ShaderInfo
    {
        std::set<VariantInfo> variants;

        static const char* GetTypeString() { return "ShaderInfo"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    using ShaderMap = std::map<PPtr<Shader>, ShaderInfo>;

    ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode);

    // False for no shader or a pass type above 11; else whether the variant was new.
    bool AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const;
    void ClearVariants();
    int GetVariantCount() const;
    const ShaderMap& GetShaders() const { return m_Shaders; }

    bool IsWarmedUp() const { return m_WarmedUp; }
    void WarmupShaders();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// The keyword set of script keyword names: each trimmed of spaces and tabs, empty ones skipped.
ShaderKeywordSet ScriptingKeywordNamesToMask(const std::vector<std::string>& names);

// Applies every variant of every loaded shader once and prints what it counted.
void WarmupAllShaders();
// Forgets that a warm-up met a device that cannot draw (the warning is given once per start of
// the shaders); part of the shaders' clean-up.
void CleanupShaderWarmup();

void RegisterClass_ShaderVariantCollection();
