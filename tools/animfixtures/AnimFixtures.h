#pragma once
// Stored animation clips, avatar constants and animator controllers for tests, samples and fuzz
// seeds, as serialised files (the main object at local ID 1, with its type tree) written by the
// engine's own writers. Versions older than the running code's are written by small test-only
// records that transfer the old field list under the old names and version.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AnimationClip;
class AnimatorController;

struct ClipFixtureOptions
{
    std::string kind = "legacy"; // legacy, humanoid or generic
    int version = 6;             // 4, 5 or 6
    bool compressed = false;
    bool swap = false;     // the other byte order
    int muscleVersion = 2; // 1 or 2
};

struct AvatarFixtureOptions
{
    std::string rig = "humanoid"; // humanoid or generic
    int version = 3;              // 1, 2 or 3
    bool swap = false;
    bool oldNames = false; // "m_Skeleton" and "m_SkeletonPose" for the first two fields
};

// Empty with the reason in error for an option outside the lists above. Needs the object model.
std::vector<uint8_t> WriteClipFixture(const ClipFixtureOptions& options, std::string& error);
std::vector<uint8_t> WriteAvatarFixture(const AvatarFixtureOptions& options, std::string& error);
// The fixture rig's constant (rig humanoid or generic) set on the avatar, with every node's path
// in its name table. False with the reason in error for another rig, leaving the avatar as it was.
class Avatar;
bool FillAvatarFixture(const std::string& rig, Avatar& avatar, std::string& error);

// ---- Generic clips and controllers from a description ----

// One curve of a generic clip, keyed linearly and baked into dense samples. classID 4 turns the
// transform at path about its z axis (values in degrees); any other class is a renderer's
// material property ("material._Color.r").
struct GenericCurveFixture
{
    std::string path; // below the animator's object, "Lower/Middle"; empty for the object itself
    int classID = 4;
    std::string attribute;
    std::vector<std::pair<float, float>> keys; // (time, value), times ascending
};

struct GenericClipFixture
{
    float sampleRate = 30;
    float length = 1; // seconds
    bool loop = false;
    std::vector<GenericCurveFixture> curves;
};

struct ControllerParameterFixture
{
    std::string name;
    std::string type = "trigger"; // float, int, bool or trigger
    float value = 0;              // the default (bools and triggers: non-zero is set)
};

struct ControllerConditionFixture
{
    std::string mode = "if"; // if, ifnot, greater, less, equals, notequal
    std::string parameter;
    float threshold = 0;
};

struct ControllerTransitionFixture
{
    std::string from; // a state's name, or "Any"
    std::string to;
    std::vector<ControllerConditionFixture> conditions;
    float duration = 0; // seconds
    bool hasExitTime = false;
    float exitTime = 0; // normalised
};

struct ControllerMotionChildFixture;

// A state's motion: one clip (blend empty), or a blend tree node over children, each a clip or a
// node of its own: "1d" by one float parameter with a threshold per child (ascending), "simple2d",
// "freeform2d" or "cartesian2d" by two with a position per child, "direct" with a weight parameter
// per child.
struct ControllerMotionFixture
{
    std::string blend;
    int clip = -1;
    std::vector<std::string> parameters; // 1d: one; the 2d methods: two; direct: none
    bool normalized = false;             // direct: the weights are normalised
    std::vector<ControllerMotionChildFixture> children;
};

struct ControllerMotionChildFixture
{
    ControllerMotionFixture motion;
    float threshold = 0;
    float position[2] = {0, 0};
    std::string parameter; // direct
};

struct ControllerStateFixture
{
    std::string name;
    int clip = -1; // in the controller's clip list; -1 for no motion
    float speed = 1;
    float cycleOffset = 0;
    ControllerMotionFixture motion{}; // a blend tree in place of the clip when its blend is named
};

// A sub-state machine of a layer over some of its states, inside another one when parent names
// it (an earlier one of the list): a transition to its name enters it at entry (one of its own
// states or sub-state machines); one to "Exit" from a state directly inside leaves it for exit (a
// state outside it, or "Exit" to leave the parent as well).
struct ControllerSubMachineFixture
{
    std::string name;
    std::vector<std::string> states;
    std::string entry;
    std::string exit;
    std::string parent{};
};

// A layer after the base layer. A synchronised layer follows an earlier layer's machine (one that
// follows none itself) with clips of its own, one per state of that layer, and has no states.
struct ControllerLayerFixture
{
    std::string name;
    float weight = 1;
    std::string blending = "override"; // override or additive
    std::string mask; // the human body it blends: full, lower or upper; empty for none stored
    int syncedLayer = -1;
    std::vector<int> syncedClips;
    bool syncedTiming = false;
    std::vector<ControllerStateFixture> states;
    std::vector<ControllerTransitionFixture> transitions;
    std::vector<ControllerSubMachineFixture> subMachines;
};

// A behaviour slot on a state or a sub-state machine of a layer (0 the base layer). The file holds
// the slot and its key; the behaviour itself is a script object the loading side puts there.
struct ControllerBehaviourFixture
{
    int layer = 0;
    std::string on;
};

// The base layer ("Base Layer", whose machine starts in its first state) and the layers after it.
struct ControllerFixture
{
    std::vector<ControllerParameterFixture> parameters;
    std::vector<ControllerStateFixture> states;
    std::vector<ControllerTransitionFixture> transitions;
    std::vector<ControllerSubMachineFixture> subMachines;
    std::vector<ControllerLayerFixture> layers;
    std::vector<ControllerBehaviourFixture> behaviours;
};

// Limits a description may reach; a larger one is refused.
inline constexpr size_t kFixtureMaxCurves = 256, kFixtureMaxKeys = 1024, kFixtureMaxFrames = 4096,
                        kFixtureMaxStates = 64, kFixtureMaxParameters = 64, kFixtureMaxTransitions = 256,
                        kFixtureMaxConditions = 16, kFixtureMaxLayers = 16, kFixtureMaxSubMachines = 16,
                        kFixtureMaxBehaviours = 64, kFixtureMaxClips = 64, kFixtureMaxMotionNodes = 64,
                        kFixtureMaxMotionDepth = 8, kFixtureMaxMachineDepth = 8;

// The clip's muscle clip and bindings from the description (the clip becomes a generic one).
// False with the reason in error, leaving the clip as it was.
bool FillGenericClip(const GenericClipFixture& description, AnimationClip& clip, std::string& error);
// The controller's constant and name table; its clip list must already hold the clips the
// states name. False with the reason in error, leaving the controller as it was.
bool FillAnimatorController(const ControllerFixture& description, AnimatorController& controller, std::string& error);
// FillAnimatorController, then the controller woken as a loaded one is, so an animator can play
// it. False with the reason in error, leaving the controller as it was and asleep.
bool FillAndWakeAnimatorController(const ControllerFixture& description, AnimatorController& controller,
                                   std::string& error);
// A new controller (in the animation label) over the clips, filled from the description and
// woken. Null with the reason in error, and nothing left behind.
AnimatorController* ProduceAnimatorController(const ControllerFixture& description, std::string& error,
                                              const std::vector<AnimationClip*>& clips = {});

// The two-state controller the samples and tests share: "Idle" (every bone at rest, the upper
// bone blue) and "Wave" (the upper bone "Lower/Middle/Upper" turned 60 degrees about z within
// 0.3 s, its cube "Lower/Middle/Upper/UpperCube" red), from Idle to Wave on the parameter "Wave"
// (a trigger, or a bool when condition is "bool") with a 0.2 s transition.
ControllerFixture WaveController(const std::string& condition);
GenericClipFixture IdleClip();
GenericClipFixture WaveClip();

// The networked lamp's controller: float "Speed", int "Mode", bool "Lit" and trigger "Flash";
// "Dim" to "Lit" while "Lit" is set and back when it is cleared (0.1 s each), and "Flash" from
// "Lit" to itself. Its states' motions are the clips 0 ("Dim") and 1 ("Lit") when clips is true,
// none otherwise.
ControllerFixture LampController(bool clips);
// The lamp's colour in one state: a constant clip of the renderer's _Color at path.
GenericClipFixture LampClip(const std::string& path, float r, float g, float b);

struct ControllerFixtureOptions
{
    std::string condition = "trigger"; // trigger or bool
    bool swap = false;
};

// The wave controller at local ID 1 and its clips "Idle" and "Wave" at 2 and 3.
std::vector<uint8_t> WriteControllerFixture(const ControllerFixtureOptions& options, std::string& error);

// A stored controller's description, JSON text:
//   {"name": N, "clips": [NAME | {"name": N, generic clip}, ...], controller}
// where a clip given by name alone is a fixture clip (FixtureClipNamed), a generic clip is
//   {"sampleRate": R, "length": L, "loop": B,
//    "curves": [{"path": "A/B", "classID": C, "attribute": "material._Color.r", "keys": [[t, v], ...]}]}
// and a controller is
//   {"parameters": [{"name", "type": "float"|"int"|"bool"|"trigger", "value"}],
//    "states": [{"name", "clip": K, "motion": MOTION, "speed", "cycleOffset"}],
//    "transitions": [{"from": STATE|"Any", "to": STATE|SUB|"Exit", "duration", "exitTime",
//                     "conditions": [{"mode": "if"|"ifnot"|"greater"|"less"|"equals"|"notequal",
//                                     "parameter", "threshold"}]}],
//    "subMachines": [{"name", "states": [STATE, ...], "entry": STATE|SUB, "exit": STATE|"Exit",
//                     "subMachines": [...]}],
//    "layers": [{"name", "weight", "blending": "override"|"additive", "mask": "full"|"lower"|"upper",
//                "syncedLayer": L, "syncedClips": [K, ...], "syncedTiming": B, "states", "transitions",
//                "subMachines"}],
//    "behaviours": [{"layer": L, "on": STATE|SUB}]}
// with a motion {"clip": K} or {"blend": "1d"|"simple2d"|"freeform2d"|"cartesian2d"|"direct",
//   "parameters": [P, ...], "normalized": B,
//   "children": [{"clip": K | "motion": MOTION, "threshold": T, "position": [X, Y], "parameter": P}]}
// and, for files of older state versions, "clipIDs": [ID, ...], one per clip.
// False with the reason in error for text that is not such a description.
struct ControllerFileFixture
{
    std::string name = "Walker";
    std::vector<std::pair<std::string, GenericClipFixture>> clips;
    // The IDs by which states stored by version 1 or 2 name the clips (their nodes hold these, and
    // each state a leaf table that turns them back into indices); empty for the CRC-32 of each
    // clip's name. Two clips of one ID show which one the reader picks.
    std::vector<uint32_t> clipIDs;
    ControllerFixture controller;
};
bool ParseControllerDescription(const std::string& text, ControllerFileFixture& out, std::string& error);
struct DescribedControllerOptions
{
    bool swap = false;
    // The behaviour table's keys stored in descending order, which a reader refuses (at least two
    // keys are needed).
    bool unsortedRanges = false;
    // The versions the controller's states (1 to 3) and blend tree nodes (1 or 2) are stored by,
    // through test-only records of the whole controller in those versions' layouts: states of
    // version 1 or 2 name clips by ID in their nodes and carry a leaf table per motion set (a
    // version-1 state's cycle offset is stored but reads as 0); a version-1 node keeps its
    // thresholds in itself, without one-dimensional data.
    int stateVersion = 3;
    int nodeVersion = 2;
};
// The described controller at local ID 1 and its clips at 2, 3, ... in the description's order.
std::vector<uint8_t> WriteControllerFixture(const ControllerFileFixture& description,
                                            const DescribedControllerOptions& options, std::string& error);
// The controller object's own stored bytes of that file (in its byte order) and its type tree,
// for readers fed without a file. False with the reason in error.
class TypeTree;
bool WriteControllerObject(const ControllerFileFixture& description, const DescribedControllerOptions& options,
                           std::vector<uint8_t>& bytes, TypeTree& tree, std::string& error);
// The type tree of a controller stored by those versions (it never depends on the data).
void StoredControllerTree(int stateVersion, int nodeVersion, TypeTree& tree);

// The clips an override may put in the wave controller's place: "Idle", "Wave" and "Bow" (the
// upper bone turned 60 degrees the other way within 0.3 s, its cube green). False for another name.
GenericClipFixture BowClip();
bool FixtureClipNamed(const std::string& name, GenericClipFixture& clip);

struct OverrideFixtureOptions
{
    // The overridden controller's stored file (its controller at local ID 1, itself a controller
    // or an override controller), loaded through the persistent manager and named in the
    // override's externals as given: give it as the loading side will find it.
    std::string controllerPath;
    std::vector<std::pair<std::string, std::string>> pairs; // (original clip's name, override clip's name)
    bool swap = false;
};

// An override controller at local ID 1 over the controller of controllerPath, with one clip for
// each override name (described by FixtureClipNamed) at 2, 3, ... in the order first named, and a
// pair for each original. Refused (empty, the reason in error, nothing left behind): a file that
// holds no controller at 1, an original name none of its clips has, an original named twice, an
// override name outside the fixture clips.
std::vector<uint8_t> WriteOverrideFixture(const OverrideFixtureOptions& options, std::string& error);
