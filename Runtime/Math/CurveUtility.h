#pragma once
// Editing operations on keyframed curves beyond inserting and removing keys: smooth tangents,
// moving keys, quaternion sign continuity, in-between keys, clipping to a time range, loop
// frames, and writing a float curve into one component of a vector or quaternion curve.
// Every operation that changes a curve leaves its caches empty. Key indices are checked by
// the callers (0..n-1).
#include "Runtime/Math/AnimationCurve.h"

// Smooth slopes of key `key` with weight b: 0 averages the two secants, 1 takes the incoming
// one, -1 the outgoing one (not limited). Secants over at most 0.00001 of time count as 0.
// Writes the same slope into inSlope and outSlope.
template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float b);
void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float b);

// The same on a looping curve whose last key is a copy of the first one a loop length
// later: before key 0 comes key n-2 and after the last key comes key 1, both measured
// through the loop length so that the seam's secants keep their direction.
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float b);

// Difference over time, or all zero when |deltaTime| <= 0.00001.
Quaternionf SafeDeltaDivide(const Quaternionf& delta, float deltaTime);

// Inserts (time, value) and smooths it and its neighbours; -1 when a key has that time.
int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value);

// Moves key `index` to key.time with key's value and slopes. A new time within 0.00001 of a
// neighbour keeps the old time. Returns the key's new index, or -1 when the new time equals
// the first or last remaining key's time (the key is then gone).
int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, const KeyframeTpl<float>& key);

// Flips keys so that neighbouring quaternions never lie on opposite hemispheres (the first key
// is compared with the last), then smooths every key.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve);
// Flips the loop frame (last key) towards key n-2 and smooths it with the loop rule.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);

// Adds a copy of the first key at `time` (refused silently when a key has that time), then
// smooths key 0 and the last key with the loop rule.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);

// The key the segment from `left` to `right` passes through at time t (slopes from the
// segment's derivative). Outside the segment the end value with zero slopes.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);

// Index of the key nearest the time (ties to the earlier key); n-1 past the last key.
template<class T>
int FindClipKey(const AnimationCurveTpl<T>& curve, float time);

// Cuts source to [start, end] into destination, with times shifted so that `start` becomes 0.
// False, destination untouched, for an empty source or a range of 0.001 or less.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end);

// Writes a float curve into component `component` of a vector (0..2) or quaternion (0..3)
// curve, giving the destination a key at every source key time first.
template<class T>
void CombineCurve(const AnimationCurveTpl<float>& curve, int component, AnimationCurveTpl<T>& destination,
                  const T& defaultValue);
