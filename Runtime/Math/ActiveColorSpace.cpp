/*
 * Asks an installed provider for the colour space and keeps the last known answer in an atomic, so
 * that other threads can read it without calling the provider.
 */
#include "Runtime/Math/ActiveColorSpace.h"

#include <atomic>

// Read by texture uploads on the loading thread, written on the main thread.
static std::atomic<int> gCachedActiveColorSpace{kUninitializedColorSpace};
static std::atomic<ValidatedColorSpaceProvider> s_ValidatedColorSpaceProvider{nullptr};

void SetValidatedColorSpaceProvider(ValidatedColorSpaceProvider provider)
{
    s_ValidatedColorSpaceProvider.store(provider);
}

int GetActiveColorSpace()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread clears it in
    // between.
    ValidatedColorSpaceProvider provider = s_ValidatedColorSpaceProvider.load();
    if (provider == nullptr)
        return kUninitializedColorSpace;
    int colorSpace = provider();
    if (colorSpace == kUninitializedColorSpace)
        return kUninitializedColorSpace;
    gCachedActiveColorSpace.store(colorSpace);
    return colorSpace;
}

int GetCachedActiveColorSpace()
{
    return gCachedActiveColorSpace.load();
}

void ResetActiveColorSpaceForTests()
{
    gCachedActiveColorSpace.store(kUninitializedColorSpace);
    s_ValidatedColorSpaceProvider.store(nullptr);
}
