#pragma once
// The stored records of a procedural material's inputs: a value (four floats and, for image
// inputs, a texture), enumeration items, and the input itself with its flags. Kit types are
// the kit's input types (0-3 float 1-4, 4 integer, 5 image, 8-10 integer 2-4); engine types
// are what the property is to the engine (0 boolean, 7 enumeration, 8 texture).
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Texture2D;

enum SubstanceInputFlag : uint32_t
{
    kInputSkipHint = 1u << 0,
    kInputModified = 1u << 1,
    kInputCached = 1u << 2,
    kInputResend = 1u << 3,
    kInputClamp = 1u << 4,
};

// Components of a kit type's value; 0 for image and unsupported types.
int GetSubstanceComponentCount(int kitType);
// Kit types whose components are integers.
inline bool IsSubstanceIntegerType(int kitType)
{
    return kitType == 4 || (kitType >= 8 && kitType <= 10);
}

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    std::string visibleIf;
    int type = 0;
    SubstanceValue value;
    int internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    // Not stored: the UID in the current linked package (the linker may rename it).
    uint32_t linkedIdentifier = 0;

    bool IsFlagSet(uint32_t flag) const { return (flags & flag) != 0; }
    void EnableFlag(uint32_t flag, bool enabled = true) { flags = enabled ? (flags | flag) : (flags & ~flag); }
    int GetComponentCount() const { return GetSubstanceComponentCount(internalType); }

    static const char* GetTypeString() { return "SubstanceInput"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

using SubstanceInputs = std::vector<SubstanceInput>;
