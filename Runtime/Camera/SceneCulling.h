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
struct ActiveLights;
struct JobFence;
struct ShadowedLight;

void CullScene(SceneCullingParameters& parameters, const Camera* camera, CullResults& results);
// The occlusion query of the static list (0) into fence: one job, or six when there are at
// least three workers, each on its own visibility object; a job that reports failure makes the
// camera cull list 0 by planes. Otherwise the jobs' visible sets are merged into list 0.
void CullStaticSceneWithUmbra(JobFence& fence, const SceneCullingParameters& parameters, CullingOutput& output);
void CullDynamicScene(JobFence& done, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                      CullingOutput& output);
int CountListsWithValidRendererCount(const RendererCullData* lists);
// Schedules the visible-node preparation into prepareSceneNodesFence, after dynamic culling;
// without workers it waits for dynamic culling and prepares the nodes at once (fence unset).
void PrepareSceneNodes(CullResults* results);
// The pre-render message to each renderer of the results that wants it, with renderer
// additions refused meanwhile. A renderer a message destroyed or disabled is marked dead in the
// results (null in its visible node, gone from the other lists): the nodes keep their places,
// so the indices the per-object lights and shadow casters keep stay right, and it is neither
// called nor drawn.
void InvokeOnWillRenderObject(CullResults& results);
// The active lights, the shadow-casting ones with their caster culling, from the light
// manager's lights; the local-light test is waited for, the caster jobs are left running.
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
// A shadowed-light record for each light in [first, end) whose shadows reach the view; the
// array must have room for them (records are pointed at).
// The LOD fade a node draws with under the parameters' LOD data (0 outside any group).
float CalculateLODFade(const SceneNode& node, const SceneCullingParameters& parameters);
void FindShadowCastingLights(ActiveLights& lights, dynamic_array<ShadowedLight, 16>& shadowed, int first, int end);
