/*
 * Builds, at compile time, a fixed table that pairs each reserved name with the CRC-32 id of its
 * bytes. kNames supplies the text, BuildTable hashes it, and the two functions at the end only
 * read the finished constant array, so a lookup hashes nothing and needs no start-up call. An
 * eString value indexes both arrays, so the enumerators and the names must stay in the same order.
 */
#include "Runtime/torvik/generic/stringtable.h"

#include "Runtime/torvik/generic/crc32.h"

#include <array>
#include <string_view>

namespace torvik
{
namespace
{
// A name left out leaves a null slot at the end; BuildTable then fails as a constant expression
// and the build stops. Two swapped names still compile.
constexpr const char* kNames[eLastString] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

constexpr std::array<ReserveKeyword, eLastString> BuildTable()
{
    std::array<ReserveKeyword, eLastString> table{};
    for (int32_t i = 0; i < eLastString; ++i)
    {
        // string_view finds the length here because the one-argument crc32 calls std::strlen and
        // is not constexpr.
        const std::string_view name(kNames[i]);
        table[size_t(i)] = {crc32(name.data(), name.size()), kNames[i]};
    }
    return table;
}

constexpr std::array<ReserveKeyword, eLastString> kTable = BuildTable();
static_assert(kTable[0].m_ID == 0xBE047A60u, "the id of \"T\" is known at compile time");
} // namespace

const ReserveKeyword* ReserveKeywordTable()
{
    return kTable.data();
}

uint32_t CRCKey(eString position)
{
    // There is no range check: position must be below eLastString.
    return kTable[size_t(position)].m_ID;
}
} // namespace torvik
