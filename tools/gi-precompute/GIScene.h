#pragma once
// A text scene of quads, boxes and probes lit as a precompute would: each object becomes one
// system whose clusters see the sky through the scene's own rays, written with every hashed GI
// file into a GI folder, and the scene mapping of the level as JSON, which the content builder
// reads to tie the level's renderers to their systems.
//
// Scene lines (# starts a comment):
//   atlas NAME SIZE
//   quad NAME atlas ATLAS at X Y size W H center CX CY CZ normal NX NY NZ half HU HV
//   box NAME atlas ATLAS at X Y size W H center CX CY CZ half HX HY HZ
//   probes NAME X Y Z [X Y Z ...]
//
// The mapping names each system's renderer by the object's NAME (the level's game object of
// that name), with its atlas rectangle (atlasOffsetX/Y, width, height), its hashes and the
// instance hash its clusters' material carries; then the atlases and the probe set with its
// positions. Each probe's weights name the clusters it sees, so the probes take the bounce.
#include "tools/gi-precompute/GIPrecompute.h"

#include <string>
#include <vector>

namespace gitool
{
struct SceneOptions
{
    Corruption corruption = Corruption::kNone;
    // The first system's atlas offset written one atlas past its atlas.
    bool corruptAtlas = false;
};

struct SceneResult
{
    std::string mapping;             // the scene mapping as JSON text
    std::vector<std::string> report; // one line per system: clusters and sky visibility
    std::vector<SystemSpec> systems; // in scene order
    ProbeSetSpec probes;             // no positions: no probe set
};

// `where` names the scene in errors. The file system must be running. False with the reason
// in error on a malformed line or a file that cannot be written.
bool PrecomputeScene(const std::string& sceneText, const std::string& where, const std::string& outFolder,
                     const SceneOptions& options, SceneResult& result, std::string& error);
} // namespace gitool
