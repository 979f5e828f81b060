#pragma once
// The hand model: five fingers of three phalanges each (hand bone = finger * 3 + phalange) and
// four muscles per finger (hand muscle = finger * 4 + finger muscle), both hands sharing one
// table of default axes.
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/human/humantables.h"

#include <cstdint>

namespace torvik
{
namespace hand
{
inline constexpr int32_t kLastFinger = 5;
inline constexpr int32_t kLastPhalange = 3;
inline constexpr int32_t kLastFingerDoF = 4;
inline constexpr int32_t kLastBone = kLastFinger * kLastPhalange;
inline constexpr int32_t kLastDoF = kLastFinger * kLastFingerDoF;

inline constexpr const char* kFingerNames[kLastFinger] = {"Thumb", "Index", "Middle", "Ring", "Little"};
inline constexpr const char* kPhalangeNames[kLastPhalange] = {"Proximal", "Intermediate", "Distal"};
inline constexpr const char* kFingerDoFNames[kLastFingerDoF] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The finger muscle of each phalange about x, y and z, -1 for none.
inline constexpr int32_t Phalange2DoF[kLastPhalange][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};
// The phalange each finger muscle turns.
inline constexpr int32_t FingerDoF2Phalange[kLastFingerDoF] = {0, 0, 1, 2};

// The row of the intermediate and distal phalanges of the four long fingers.
inline constexpr human::AxesRow kOuterPhalangeRow = {
    {0, 0, 0.33f, 1}, {0, 0, 1, 0}, {0, 0, -45}, {0, 0, 45}, {-1, 1, -1, -1}, 1, 0};

inline constexpr human::AxesRow kHandAxesRows[kLastBone] = {
    {{0, 0.125f, 0.125f, 1}, {0, 1, 0, 0}, {0, -25, -20}, {0, 25, 20}, {-1, -1, 1, -1}, 1, 0}, // Thumb proximal
    {{0, -0.2f, 0, 1}, {0, 1, 0, 0}, {0, 0, -40}, {0, 0, 35}, {-1, 1, 1, -1}, 1, 0},           // Thumb intermediate
    {{0, -0.2f, 0, 1}, {0, 1, 0, 0}, {0, 0, -40}, {0, 0, 35}, {-1, 1, 1, -1}, 1, 0},           // Thumb distal
    {{0, 0.08f, 0.3f, 1}, {0, 0, 1, 0}, {0, -20, -50}, {0, 20, 50}, {-1, -1, -1, -1}, 1, 0},   // Index proximal
    kOuterPhalangeRow,
    kOuterPhalangeRow,
    {{0, 0.04f, 0.3f, 1}, {0, 0, 1, 0}, {0, -7.5f, -50}, {0, 7.5f, 50}, {-1, -1, -1, -1}, 1, 0}, // Middle proximal
    kOuterPhalangeRow,
    kOuterPhalangeRow,
    {{0, -0.04f, 0.3f, 1}, {0, 0, 1, 0}, {0, -7.5f, -50}, {0, 7.5f, 50}, {-1, 1, -1, -1}, 1, 0}, // Ring proximal
    kOuterPhalangeRow,
    kOuterPhalangeRow,
    {{0, -0.08f, 0.3f, 1}, {0, 0, 1, 0}, {0, -20, -50}, {0, 20, 50}, {-1, 1, -1, -1}, 1, 0}, // Little proximal
    kOuterPhalangeRow,
    kOuterPhalangeRow};

// The names and rows take indexes in range; the mappings return -1 outside.
const char* FingerName(uint32_t finger);
const char* PhalangeName(uint32_t phalange);
const char* FingerDoFName(uint32_t fingerDoF);
int32_t MuscleFromBone(int32_t bone, int32_t axis);
int32_t BoneFromMuscle(int32_t muscle);
const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone);

// The skeleton node of each hand bone, -1 when not mapped.
struct Hand
{
    Hand();
    int32_t m_HandBoneIndex[kLastBone];
};

// The finger muscles of one hand; the grab transform and the four single floats belong to
// avatar evaluation.
struct HandPose
{
    HandPose();
    math::trsX m_GrabX;
    float m_DoFArray[kLastDoF];
    float m_Override;
    float m_CloseOpen;
    float m_InOut;
    float m_Grab;
};

Hand* CreateHand(memory::Allocator& allocator);
void DestroyHand(Hand* hand, memory::Allocator& allocator);
// Sets up the axes of every mapped finger bone from the reference pose in global space; left
// picks which side's frame SetupAxes builds.
void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left);

// Writes the finger bones' rotations from the muscles: spread about y on the proximal phalange,
// stretch about z on every phalange, no twist.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* localPose);
// Reads the finger muscles, each plus offset; a finger bone's twist is dropped.
void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose,
                       HandPose* pose, float offset);
} // namespace hand
} // namespace torvik
