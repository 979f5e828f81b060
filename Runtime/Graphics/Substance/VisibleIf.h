#pragma once
// Input visibility expressions ("visibleIf"): tokenised, turned into reverse Polish notation
// by the shunting-yard method and evaluated against the material's current input values. An
// empty expression, a name that matches no input and every error mean visible.
#include "Runtime/Utilities/OrvaneStr.h"

#include <string>

class ProceduralMaterial;
struct SubstanceInput;

namespace VisibleIf
{
enum NodeKind : int
{
    kBool = 0,
    kFloat = 1,
    kInput = 2,
    kOperator = 3,
};

struct Node
{
    int kind = kBool;
    int code = 0;
    bool b = false;
    float f = 0.0f;
    const SubstanceInput* input = nullptr;
};

bool asBool(const Node& node, const ProceduralMaterial* material);
float asFloat(const Node& node, const ProceduralMaterial* material);
// The expression alone, against the material's inputs (tests and benchmarks).
bool Evaluate(const ProceduralMaterial* material, const std::string& expression);
} // namespace VisibleIf

bool IsProceduralInputVisible(const ProceduralMaterial* material, const OrvaneStr& name);
