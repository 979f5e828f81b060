#pragma once
// The project's active colour space: -1 not yet known, 0 gamma, 1 linear.
enum ColorSpace : int
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// Answers the player settings' validated colour space, or -1 while no player settings exist.
using ValidatedColorSpaceProvider = int (*)();

// The player settings install their provider when they are created and clear it (null) when
// destroyed. Until then GetActiveColorSpace reports -1.
void SetValidatedColorSpaceProvider(ValidatedColorSpaceProvider provider);

// The validated colour space, also stored in the cache; -1 (cache untouched) while the player
// settings do not exist.
int GetActiveColorSpace();
// The last stored value, without consulting the player settings.
int GetCachedActiveColorSpace();

// Back to the start-up state: cache -1, no provider.
void ResetActiveColorSpaceForTests();
