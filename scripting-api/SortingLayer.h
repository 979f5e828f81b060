#pragma once
// SortingLayer: the built tag manager's sorting layers as scripts read them.
namespace OrvaneEngine
{
struct SortingLayer
{
    // The layer's place relative to the default layer (0); 0 for an unknown id.
    static int GetLayerValueFromID(int id);
};
} // namespace OrvaneEngine
