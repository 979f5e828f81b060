#pragma once
// The packers of the component kinds a network view can observe. Each runs the same call
// sequence for writing and reading and answers the packer's changed flag when writing.
class Animation;
class BitstreamPacker;
class MonoBehaviour;
class Rigidbody;
class Transform;
struct NetworkMessageInfo;

bool PackTransform(Transform& transform, BitstreamPacker& packer);
// Applies the read position, rotation and scale together; values that are not finite are not
// applied (the answer is false then).
bool UnpackTransform(Transform& transform, BitstreamPacker& packer);
// Through the physics module's rigid-body state; nothing when there is no physics module.
bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer);
// Through the animation-state provider; without one nothing is packed and false answered.
bool SerializeAnimation(Animation& animation, BitstreamPacker& packer);

// Through the script's OnSerializeNetworkView, handed a stream over the packer for the call
// only; false (logged) without the method, or when the method raised.
bool SerializeMono(MonoBehaviour& behaviour, BitstreamPacker& packer, const NetworkMessageInfo& info);

// The refusal of non-finite state is logged at most once a second; tests start afresh.
void ResetNonFiniteStateLogForTests();
