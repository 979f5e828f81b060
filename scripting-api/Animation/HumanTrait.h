#pragma once
// The humanoid vocabulary as scripts see it: the 92 muscles and 54 bones, their names, the
// bone-muscle mapping, the required bones and the default muscle ranges (degrees).
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <vector>

namespace OrvaneEngine
{
class Avatar;

class HumanTrait
{
public:
    static int get_MuscleCount();
    // New arrays of copies of the static lists on every read.
    static std::vector<ScriptRef<MonoString>> get_MuscleName();
    static int get_BoneCount();
    static std::vector<ScriptRef<MonoString>> get_BoneName();
    static int MuscleFromBone(int i, int dofIndex);
    static int BoneFromMuscle(int i);
    static bool RequiredBone(int i);
    static int get_RequiredBoneCount();
    // A null or destroyed avatar raises the null-reference error.
    static bool HasCollider(Avatar* avatar, int i);
    static float GetMuscleDefaultMin(int i);
    static float GetMuscleDefaultMax(int i);
    static int GetParentBone(int i);

    static void Register();
};
} // namespace OrvaneEngine
