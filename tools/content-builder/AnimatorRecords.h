#pragma once
// Animator controllers and generic clips described in a content source, built by the animation
// fixture library (tools/animfixtures) so a sample ships them as the engine stores them:
// "genericClip" and "animatorController" take the generic clip and controller descriptions of
// tools/animfixtures/AnimFixtures.h (layers, sub-state machines and behaviour slots included).
// A state's clip indexes the controller's "m_AnimationClips"; each machine starts in its first
// state; a transition with "exitTime" waits for it. An "Avatar" takes "avatar": {"rig": "humanoid"
// or "generic"}, the fixture tool's rig with its node paths (FillAvatarFixture).
#include <rapidjson/document.h>

#include <string>

class AnimationClip;
class AnimatorController;

bool FillGenericClipFromDescription(const rapidjson::Value& description, AnimationClip& clip, std::string& error);
bool FillAnimatorControllerFromDescription(const rapidjson::Value& description, AnimatorController& controller,
                                           std::string& error);
