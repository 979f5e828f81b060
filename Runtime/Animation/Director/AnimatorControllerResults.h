#pragma once
// The codes shared by the controller playable and the animator that forwards to it.
#include <cstdint>

// Bits of a parameter access's result; writers over several controller playables OR them.
enum GetSetValueResult : int32_t
{
    kParameterIsValid = 1,
    kParameterMismatchFailure = 2,
    kParameterDoesNotExist = 4,
    kAnimatorNotInitialized = 8,
    kParameterIsControlledByCurve = 16,
};

// Which state of a layer a query asks about.
enum StateInfoIndex : int32_t
{
    kCurrentState = 0,
    kNextState = 1,
    kInterruptedState = 2,
};
