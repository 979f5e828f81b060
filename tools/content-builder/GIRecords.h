#pragma once
// A level's realtime GI from gi-precompute's scene mapping (tools/gi-precompute/GIScene.h): the
// mapping's renderers are the level's game objects of those names, and the level source gains
//   - on each such object's renderer, its realtime lightmap index (the system's atlas) and the
//     scale and offset of its system's rectangle in that atlas;
//   - a LightmapSettings object (the level's own, when it has one) holding the scene mapping,
//     with realtime lightmaps enabled;
//   - a LightProbes object with the mapping's probe set and positions, when it has probes;
//   - realtime light modes on every light that names none.
// Applied to the source's JSON before it is built, so the built level stores them as any field.
#include <string>

// The level's source text with the mapping (gi-precompute's JSON text) applied. False with the
// reason in error, changing nothing, for malformed JSON, a malformed mapping or a renderer name
// the level does not hold exactly once.
bool ApplyGIMapping(std::string& level, const std::string& mapping, std::string& error);
