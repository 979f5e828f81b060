#pragma once
// SampleHumanoidPose: the game script on the root of a humanoid hierarchy. At Awake it fixes the
// frame rate the game clock captures at (30 frames a second), so a run's frame N shows game time
// N / 30 on any machine. At Start it builds a humanoid avatar from the hierarchy as it stands:
// each human bone is the transform named like it without spaces ("Left Upper Arm" is
// "LeftUpperArm"), and every transform's local pose is the reference skeleton. Through a human
// pose handler over that avatar it then reads the pose, raises the left arm (muscle 36 "Left Arm
// Down-Up" fully up, muscle 37 "Left Arm Front-Back" a little forward) and writes the pose back,
// logging "SampleHumanoidPose: the left arm is raised". A failed build logs the builder's text and
// "SampleHumanoidPose: the avatar is not valid" and leaves the hierarchy as it is.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleHumanoidPose : OrvaneEngine::MonoBehaviour
{
    static constexpr int kCaptureFramerate = 30;
    static constexpr int kArmDownUp = 36;
    static constexpr int kArmFrontBack = 37;
    static constexpr float kArmDownUpValue = 1.0f;
    static constexpr float kArmFrontBackValue = 0.2f;

    void Awake();
    void Start();
};

// The class "Samples.SampleHumanoidPose" (Awake, Start) in the given assembly image.
MonoClass* RegisterSampleHumanoidPose(MonoImage* image);
} // namespace Samples
