#pragma once
// One camera's scene culling: the five renderer lists are culled by jobs (at least 256 nodes
// per job, at most 16 ranges per list), each range writing only its own slice of the list's
// index array; a combine job per list packs the slices in range order, so the visible lists
// are the same whatever the number of workers. A preparation job then builds the visible
// nodes and the renderers that want the pre-render message or a per-type callback, and the
// main thread runs the callbacks and copies the renderers' transforms.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CullResults;
struct JobFence;

void CullScene(SceneCullingParameters& parameters, const Camera* camera, CullResults& results);
void CullDynamicScene(JobFence& done, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                      CullingOutput& output);
int CountListsWithValidRendererCount(const RendererCullData* lists);
// Schedules the visible-node preparation into prepareSceneNodesFence, after dynamic culling.
void PrepareSceneNodes(CullResults* results);
// The pre-render message to each renderer, with renderer additions refused meanwhile.
void InvokeOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
