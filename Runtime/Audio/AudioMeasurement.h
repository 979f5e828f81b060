#pragma once
// Level measurement helpers of the audio meters.

// The per-sample coefficient with which an exponential follower covers the fraction accuracy of
// a step within sampleCount samples: 1 - (1 - accuracy)^(1 / sampleCount); 1 for no samples.
float AudioMeasurement_GetTimeConstant(float accuracy, float sampleCount);
// The same for four pairs at once, computed with fast base-2 logarithm and exponential
// approximations (relative error about 1e-6).
void AudioMeasurement_GetTimeConstants4(const float* accuracy, const float* sampleCount, float* out);
