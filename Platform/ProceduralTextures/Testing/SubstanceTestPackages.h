#pragma once
// Packages for tests of the kit and of the procedural materials over it.
#include "Platform/ProceduralTextures/SubstancePackage.h"

#include <string>
#include <vector>

namespace SubstanceTestPackages
{
inline SubstanceKit::PackageInput Input(uint32_t uid, const char* id, uint8_t type, float x = 0, float y = 0,
                                        float z = 0, float w = 0)
{
    SubstanceKit::PackageInput in;
    in.uid = uid;
    in.identifier = id;
    in.kitType = type;
    in.defaultValue[0] = x;
    in.defaultValue[1] = y;
    in.defaultValue[2] = z;
    in.defaultValue[3] = w;
    return in;
}

inline SubstanceKit::PackageOutput Output(uint32_t uid, uint8_t generator, uint32_t a = 0, uint32_t b = 0)
{
    SubstanceKit::PackageOutput out;
    out.uid = uid;
    out.generator = generator;
    out.a = a;
    out.b = b;
    return out;
}

// Graph "solid": inputs $outputsize (101, log2 2 x 2), $randomseed (102), colour (103, float4
// red), tint (104, float4 blue); outputs 201 solid colour, 202 gradient colour -> tint,
// 203 checker of 2 cells.
inline SubstanceKit::PackageGraph SolidGraph(const char* name = "solid", uint32_t base = 0)
{
    SubstanceKit::PackageGraph g;
    g.prototypeName = name;
    g.inputs = {Input(base + 101, "$outputsize", 8, 2, 2), Input(base + 102, "$randomseed", 4, 0),
                Input(base + 103, "colour", 3, 1, 0, 0, 1), Input(base + 104, "tint", 3, 0, 0, 1, 1)};
    g.outputs = {Output(base + 201, SubstanceKit::kGeneratorSolid, base + 103),
                 Output(base + 202, SubstanceKit::kGeneratorGradient, base + 103, base + 104),
                 Output(base + 203, SubstanceKit::kGeneratorChecker, 2)};
    return g;
}

// Graph "image": $outputsize (301, 1 x 1), image input (302), output 401 copies it in the
// given kit pixel format.
inline SubstanceKit::PackageGraph ImageGraph(uint32_t format, const char* name = "image")
{
    SubstanceKit::PackageGraph g;
    g.prototypeName = name;
    g.inputs = {Input(301, "$outputsize", 8, 0, 0), Input(302, "picture", 5)};
    g.outputs = {Output(401, SubstanceKit::kGeneratorImage, 302, format)};
    return g;
}

inline std::vector<uint8_t> Bytes(std::vector<SubstanceKit::PackageGraph> graphs)
{
    SubstanceKit::Package p;
    p.graphs = std::move(graphs);
    return SubstanceKit::WritePackage(p);
}
} // namespace SubstanceTestPackages
