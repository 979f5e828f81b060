#pragma once
// Clip splitting: copies a time range of one clip's keyframe curves into another clip (times
// shifted so the range starts at 0), with an optional looping frame one sample after its end.
// Object-reference curves and events are not copied.
#include "Runtime/Animation/AnimationClip.h"

// Calls ClipAnimations for the rotation, Euler, position, scale and float curves, in that order,
// over min(a, b) to max(a, b). Announces nothing: the caller cleared the destination's curves.
void ClipAnimation(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame);

void ClipAnimations(const AnimationClip::QuaternionCurves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::QuaternionCurves& destination);
void ClipAnimations(const AnimationClip::Vector3Curves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::Vector3Curves& destination);
void ClipAnimations(const AnimationClip::FloatCurves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::FloatCurves& destination);
