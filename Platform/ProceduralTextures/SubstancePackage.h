#pragma once
// The stand-in kit's two byte formats: packages (what a SubstanceArchive stores) and linked
// data (what the linker produces and an engine handle runs). Both are little-endian.
//
// Package:
//   u32 magic "OSBP" (0x5042534F), u32 version 1, u32 graph count (1-64)
//   per graph: str prototype name (1-255 bytes), u32 input count (0-256), u32 output count (0-256)
//     per input:  u32 UID (non-zero), str identifier, u8 kit type (0-5, 8-10), f32 x4 default value
//     per output: u32 UID (non-zero), u8 generator, u32 a, u32 b, u32 c
//   str = u16 length, then that many bytes.
// Generators (a, b, c):
//   0 solid colour: a = UID of a float4 input, its value (0-1 per channel) is the colour
//   1 gradient: a, b = UIDs of float4 inputs; left column a, right column b, linear between
//   2 checker: a = cells per side (1-256), white first; an odd "$randomseed" starts black
//   3 image copy: a = UID of an image input (kit type 5), b = the kit pixel format it is
//     requested in (0, 8, 12, 16, 24 or 28); the picture is scaled to the output size
// Outputs are sized by the graph's integer2 input "$outputsize" (log2 of width and height,
// 0-11; 256 x 256 without one) and seeded by its integer input "$randomseed".
//
// Linked data:
//   u32 magic "OSBL" (0x4C42534F), u32 version 1
//   u32 input count; per input: u32 UID, str identifier, u8 kit type, u8 constant,
//     f32 x4 default, i32 x4 constant value
//   u32 source count; per source: u32 UID, u8 generator, u32 a, b, c, u32 size-input UID,
//     u32 seed-input UID (0 when the graph has none)
//   u32 output count; per output: u32 UID, u8 format, u8 mip count, then four channel
//     entries {u32 source UID, i32 channel, f32 level at 0, f32 level at 1}, i32 levels used
// Every count is checked against the bytes left before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SubstanceKit
{
constexpr uint32_t kPackageMagic = 0x5042534F;
constexpr uint32_t kLinkedMagic = 0x4C42534F;
constexpr uint32_t kMaxGraphs = 64;
constexpr uint32_t kMaxGraphInputs = 256;
constexpr uint32_t kMaxGraphOutputs = 256;
constexpr int kMaxOutputSizeLog2 = 11;

enum Generator : uint8_t
{
    kGeneratorSolid = 0,
    kGeneratorGradient = 1,
    kGeneratorChecker = 2,
    kGeneratorImage = 3,
};

struct PackageInput
{
    uint32_t uid = 0;
    std::string identifier;
    uint8_t kitType = 0;
    float defaultValue[4] = {0, 0, 0, 0};
};

struct PackageOutput
{
    uint32_t uid = 0;
    uint8_t generator = 0;
    uint32_t a = 0, b = 0, c = 0;
};

struct PackageGraph
{
    std::string prototypeName;
    std::vector<PackageInput> inputs;
    std::vector<PackageOutput> outputs;
};

struct Package
{
    std::vector<PackageGraph> graphs;
};

struct LinkedInput
{
    uint32_t uid = 0;
    std::string identifier;
    uint8_t kitType = 0;
    bool constant = false;
    float defaultValue[4] = {0, 0, 0, 0};
    int32_t constantValue[4] = {0, 0, 0, 0};
};

struct LinkedSource
{
    uint32_t uid = 0;
    uint8_t generator = 0;
    uint32_t a = 0, b = 0, c = 0;
    uint32_t sizeInput = 0;
    uint32_t seedInput = 0;
};

struct ShuffleChannel
{
    uint32_t sourceUID = 0;
    int32_t channel = 0;
    float levelAt0 = 0;
    float levelAt1 = 1;
};

struct LinkedOutput
{
    uint32_t uid = 0;
    uint8_t format = 0;
    uint8_t mipCount = 0;
    ShuffleChannel channels[4];
    int32_t levelsUsed = 0;
};

struct Linked
{
    std::vector<LinkedInput> inputs;
    std::vector<LinkedSource> sources;
    std::vector<LinkedOutput> outputs;
};

// False (with a reason) for bytes that break any rule above; nothing is read past size.
bool ReadPackage(const uint8_t* data, size_t size, Package& out, std::string* error = nullptr);
std::vector<uint8_t> WritePackage(const Package& package);
bool ReadLinked(const uint8_t* data, size_t size, Linked& out, std::string* error = nullptr);
std::vector<uint8_t> WriteLinked(const Linked& linked);

// Component count of a kit type: 0-3 float 1-4, 4 integer 1, 8-10 integer 2-4, others none.
int KitTypeComponents(int kitType);
bool IsValidKitType(int kitType);
// Values are outside input: NaN becomes 0 and the rest is clamped into the int32 range.
int32_t ToInt32(float value);
} // namespace SubstanceKit
