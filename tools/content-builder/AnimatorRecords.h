#pragma once
// Animator controllers and generic clips described in a content source, built by the animation
// fixture library (tools/animfixtures) so a sample ships them as the engine stores them:
//   "genericClip": {"sampleRate": R, "length": L, "loop": B,
//                   "curves": [{"path": "A/B", "classID": C, "attribute": "material._Color.r",
//                               "keys": [[time, value], ...]}, ...]}
//   "animatorController": {"parameters": [{"name": N, "type": "float"|"int"|"bool"|"trigger", "value": V}],
//                          "states": [{"name": N, "clip": K, "speed": S}, ...],
//                          "transitions": [{"from": STATE|"Any", "to": STATE, "duration": SECONDS,
//                                           "exitTime": T, "conditions": [{"mode": "if"|"ifnot"|"greater"|
//                                           "less"|"equals"|"notequal", "parameter": N, "threshold": X}]}]}
// A curve of class 4 (the default) turns the transform at its path about z, in degrees; others
// are renderer material properties. A state's clip indexes the controller's "m_AnimationClips";
// the machine starts in the first state; a transition with "exitTime" waits for it.
#include <rapidjson/document.h>

#include <string>

class AnimationClip;
class AnimatorController;

bool FillGenericClipFromDescription(const rapidjson::Value& description, AnimationClip& clip, std::string& error);
bool FillAnimatorControllerFromDescription(const rapidjson::Value& description, AnimatorController& controller,
                                           std::string& error);
