#pragma once
// How a renderer or a drawn mesh takes part in shadows, as scripts name it.
namespace OrvaneEngine::Rendering
{
enum class ShadowCastingMode : int
{
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
};
} // namespace OrvaneEngine::Rendering
