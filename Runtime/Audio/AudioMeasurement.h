#pragma once
// Level measurement helpers of the audio meters.

// The per-sample coefficient with which an exponential follower covers the fraction accuracy of
// a step within sampleCount samples: 1 - (1 - accuracy)^(1 / sampleCount); 1 for no samples.
float AudioMeasurement_GetTimeConstant(float accuracy, float sampleCount);
