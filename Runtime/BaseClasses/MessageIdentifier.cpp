/*
 * Defines the built-in messages and keeps the list of registered ones. StaticInitialize fills that
 * list from a pointer table; GetSortedMessages then groups it by name, and
 * MessageHandler::InitializeMessageIdentifiers numbers the result and writes the IDs back through
 * the listed pointers. The list must therefore be filled before IDs are assigned, or no message
 * gets one. The list points at the global identifiers and does not own them.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// Table order: this is the order in which the identifiers are listed at start-up.
MessageIdentifier kEnterTrigger("OnTriggerEnter", 56, 1, nullptr);
// The arguments are name, parameter type, option bits and script parameter name. Type 56 is below
// 100000, so it is a class ID for an object payload, not a value type.
MessageIdentifier kExitTrigger("OnTriggerExit", 56, 1, nullptr);
MessageIdentifier kStayTrigger("OnTriggerStay", 56, 1, nullptr);
// Type 100004 is kCollision. A class callback registered with another nonzero type is logged by
// MessageHandler::Initialize and its bit stays off.
MessageIdentifier kEnterContact("OnCollisionEnter", 100004, 1, nullptr);
MessageIdentifier kExitContact("OnCollisionExit", 100004, 1, nullptr);
MessageIdentifier kStayContact("OnCollisionStay", 100004, 1, nullptr);
// The 2D messages have names of their own and so separate IDs; their payload type is kCollision2D
// (100007), not kCollision.
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", 100007, 1, nullptr);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", 100007, 1, nullptr);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", 100007, 1, nullptr);
// Object payload again, here with class ID 53 where the 3D trigger messages use 56.
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", 53, 1, nullptr);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", 53, 1, nullptr);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", 53, 1, nullptr);
// The two joint messages differ in payload: an object of class 230 here, a float (100002) for
// OnJointBreak.
MessageIdentifier kJointBreak2D("OnJointBreak2D", 230, 1, nullptr);
MessageIdentifier kJointBreak("OnJointBreak", 100002, 1, nullptr);
// Options 0 keep this message from a class's catch-all in the bit matrix; a class receives it only
// through a callback registered for this ID. The payload is an int.
MessageIdentifier kTransformChanged("OnTransformChanged", 100000, 0, nullptr);
// Type 0 means no parameter, so a callback for this message must be registered with type 0 to pass
// the type check.
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", 0, 1, nullptr);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", 0, 1, nullptr);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", 0, 1, nullptr);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", 1, 1, nullptr);
// Of the mesh messages from here to OnDidModifyMesh, only OnDidModifyMeshDelete declares a
// payload, an object of class 43.
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", 0, 0, nullptr);
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 43, 0, nullptr);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, 0, nullptr);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, 0, nullptr);
MessageIdentifier kLayerChanged("OnLayersChanged", 0, 0, nullptr);
// The only built-in with option bit 2. It stays out of the numbered set, so its messageID remains
// -1 and MessageNameToID does not find its name.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", 0, 2, nullptr);
// This and the next message carry an object of class 2 and have no script bit, so catch-alls are
// not counted as receivers.
MessageIdentifier kDidAddComponent("OnDidAddComponent", 2, 0, nullptr);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", 2, 0, nullptr);
MessageIdentifier kBecameVisible("OnBecameVisible", 0, 1, nullptr);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 0, 1, nullptr);
// Options 5 combine kSendToScripts (1) and kDontSendToDisabled (4). The forwarder's tests look at
// bit 1 only, so catch-all classes count as receivers.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 0, 5, nullptr);
MessageIdentifier kPreCull("OnPreCull", 0, 5, nullptr);
MessageIdentifier kPostRender("OnPostRender", 0, 5, nullptr);
MessageIdentifier kPreRender("OnPreRender", 0, 5, nullptr);
// Type 100003 is kScriptObject, one of the value types from 100000 up, not a class ID.
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", 100003, 1, nullptr);
// This global has no parameter. The enumerator MessageIdentifier::kAnimatorMove (100006) shares
// its name but is a payload type, used by the built-in variant on the next line.
MessageIdentifier kAnimatorMove("OnAnimatorMove", 0, 5, nullptr);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 100006, 0, nullptr);
// Int payload with options 5, so it can reach scripts through the catch-all.
MessageIdentifier kAnimatorIK("OnAnimatorIK", 100000, 5, nullptr);
// The one built-in name that does not begin with "On". In byte order F comes before O, so with the
// built-ins alone it gets ID 0 and OnAnimatorIK gets ID 1.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0, nullptr);
// The payload is an int, while the last argument names the script-side parameter type. Definitions
// that share a message name must agree on this string as well.
MessageIdentifier kServerInitialized("OnServerInitialized", 100000, 1, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 0, 1, nullptr);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", 100000, 1, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", 100000, 1,
                                                       "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", 100000, 1, "MasterServerEvent");
// A plain int payload: no script parameter name is given, unlike the network messages above.
MessageIdentifier kSceneWasLoaded("OnLevelWasLoaded", 100000, 1, nullptr);
// Pause and focus carry a bool (100001); OnApplicationQuit carries nothing.
MessageIdentifier kPlayerPause("OnApplicationPause", 100001, 1, nullptr);
MessageIdentifier kPlayerFocus("OnApplicationFocus", 100001, 1, nullptr);
MessageIdentifier kPlayerQuit("OnApplicationQuit", 0, 1, nullptr);
// An int payload with a script parameter name, as in the network messages.
MessageIdentifier kTerrainChanged("OnTerrainChanged", 100000, 1, "TerrainChangedFlags");
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0, nullptr);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, 0, nullptr);
MessageIdentifier kDidDeleteMotion("OnDidDeleteMotion", 0, 0, nullptr);
// Options 4 without bit 1: a class needs its own callback, because a catch-all alone does not set
// the matrix bit.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 100005, 4, nullptr);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, 0, nullptr);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 0, 1, nullptr);
MessageIdentifier kDidModifyAudioMixer("OnDidModifyAudioMixer", 0, 0, nullptr);
// The float change has its own payload type, 100008; the mute, solo and bypass messages share
// kAudioMixerBool (100009).
MessageIdentifier kChangeAudioMixerFloat("OnChangeAudioMixerFloat", 100008, 0, nullptr);
MessageIdentifier kChangeAudioMixerMute("OnChangeAudioMixerMute", 100009, 0, nullptr);
MessageIdentifier kChangeAudioMixerSolo("OnChangeAudioMixerSolo", 100009, 0, nullptr);
MessageIdentifier kChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 100009, 0, nullptr);
MessageIdentifier kChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 100009, 0, nullptr);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 0, 1, nullptr);
MessageIdentifier kMovieEvent("OnMovieEvent", 100000, 1, nullptr);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", 0, 1, nullptr);
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 1, nullptr);
// Both billboard messages carry an object of class 226 and are not sent on to catch-alls.
MessageIdentifier kDidDeleteBillboard("OnDidDeleteBillboard", 226, 0, nullptr);
MessageIdentifier kDidModifyBillboardBounds("OnDidModifyBillboardBounds", 226, 0, nullptr);
MessageIdentifier kUpdateCollider2D("OnUpdateCollider2D", 100010, 0, nullptr);

namespace
{
// Non-owning pointers in registration order. Clearing the list leaves the identifiers and their
// IDs as they are.
MessageIdentifier::RegisteredMessages gRegisteredMessageIdentifiers;
// A new built-in needs an entry here as well as its definition above; without it the identifier is
// never numbered and its messageID stays -1. The order matters only where names repeat, since the
// first definition is the one kept.
MessageIdentifier* const kBuiltinMessages[] = {&kEnterTrigger,
                                               &kExitTrigger,
                                               &kStayTrigger,
                                               &kEnterContact,
                                               &kExitContact,
                                               &kStayContact,
                                               &kCollisionEnter2D,
                                               &kCollisionExit2D,
                                               &kCollisionStay2D,
                                               &kTriggerEnter2D,
                                               &kTriggerExit2D,
                                               &kTriggerStay2D,
                                               &kJointBreak2D,
                                               &kJointBreak,
                                               &kTransformChanged,
                                               &kBeforeTransformParentChanged,
                                               &kTransformParentChanged,
                                               &kTransformChildrenChanged,
                                               &kParticleCollisionEvent,
                                               &kDidModifyValidity,
                                               &kDidDeleteMesh,
                                               &kDidModifyBounds,
                                               &kDidModifyMesh,
                                               &kLayerChanged,
                                               &kDestroyedComponentNotification,
                                               &kDidAddComponent,
                                               &kDidRemoveComponent,
                                               &kBecameVisible,
                                               &kBecameInvisible,
                                               &kOnWillRenderObject,
                                               &kPreCull,
                                               &kPostRender,
                                               &kPreRender,
                                               &kControllerColliderHit,
                                               &kAnimatorMove,
                                               &kAnimatorMoveBuiltin,
                                               &kAnimatorIK,
                                               &kForceRecreateCollider,
                                               &kServerInitialized,
                                               &kPlayerConnected,
                                               &kConnectedToServer,
                                               &kPlayerDisconnected,
                                               &kDisconnectedFromServer,
                                               &kConnectionAttemptFailed,
                                               &kMasterServerConnectionAttemptFailed,
                                               &kDisconnectedFromMasterServer,
                                               &kMasterServerEvent,
                                               &kSceneWasLoaded,
                                               &kPlayerPause,
                                               &kPlayerFocus,
                                               &kPlayerQuit,
                                               &kTerrainChanged,
                                               &kDidModifyAnimatorController,
                                               &kDidModifyMotion,
                                               &kDidDeleteMotion,
                                               &kDidVelocityChange,
                                               &kDidModifyAvatar,
                                               &kOnRectTransformRemoved,
                                               &kDidModifyAudioMixer,
                                               &kChangeAudioMixerFloat,
                                               &kChangeAudioMixerMute,
                                               &kChangeAudioMixerSolo,
                                               &kChangeAudioMixerBypassGroupEffects,
                                               &kChangeAudioMixerBypassSingleEffect,
                                               &kOnRectTransformDimensionsChange,
                                               &kMovieEvent,
                                               &kCanvasGroupChanged,
                                               &kCanvasHierarchyChanged,
                                               &kDidDeleteBillboard,
                                               &kDidModifyBillboardBounds,
                                               &kUpdateCollider2D};
} // namespace

// Replaces the whole list, so a second call does not duplicate entries but drops those added by
// RegisterForTests. It assigns no IDs.
void MessageIdentifier::StaticInitialize()
{
    gRegisteredMessageIdentifiers.assign(std::begin(kBuiltinMessages), std::end(kBuiltinMessages));
}

void MessageIdentifier::StaticDestroy()
{
    gRegisteredMessageIdentifiers.clear();
}

// Hands out the list itself, not a copy: InitializeMessageIdentifiers sets messageID on the real
// globals through it.
MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    return gRegisteredMessageIdentifiers;
}

// Stores the address, so the identifier must outlive its place in the list. To get an ID it must
// be added after StaticInitialize and before InitializeMessageIdentifiers.
void MessageIdentifier::RegisterForTests(MessageIdentifier& identifier)
{
    gRegisteredMessageIdentifiers.push_back(&identifier);
}

// The map's string order fixes the numbering: "OnTriggerEnter" sorts before "OnTriggerEnter2D",
// and the order of registration has no influence on it. The values are copies, so changing them
// leaves the registered identifiers untouched.
MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notifications)
{
    SortedMessages sorted;
    for (MessageIdentifier* identifier : gRegisteredMessageIdentifiers)
    {
        const bool isNotification = (identifier->options & kUseNotificationManager) != 0;
        // The two kinds are split before names are compared, so an ordinary message and a
        // notification of the same name are not reported as a conflict.
        if (isNotification != notifications)
            continue;
        auto found = sorted.find(identifier->messageName);
        if (found == sorted.end())
        {
            sorted.insert(std::make_pair(std::string(identifier->messageName), *identifier));
            continue;
        }
        const MessageIdentifier& first = found->second;
        // Names are compared by content, because equal literals may have different addresses. Two
        // nulls match; a null and a string do not.
        const bool sameScriptParameter = (first.scriptParamName == nullptr && identifier->scriptParamName == nullptr) ||
                                         (first.scriptParamName != nullptr && identifier->scriptParamName != nullptr &&
                                          std::strcmp(first.scriptParamName, identifier->scriptParamName) == 0);
        // A conflict is only logged. The loop goes on and the first definition's type is the one
        // later checked against class callbacks.
        if (first.parameterClassId != identifier->parameterClassId || !sameScriptParameter)
        {
            ErrorString((std::string("There are conflicting definitions of the message: ") + identifier->messageName +
                         ". The parameter of one message has to be the same across all definitions of that message.")
                            .c_str());
        }
        // Checked separately, so one duplicate can log both errors.
        if (first.options != identifier->options)
            ErrorString(
                (std::string("There are conflicting options of the message: ") + identifier->messageName).c_str());
    }
    return sorted;
}
