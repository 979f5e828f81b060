/*
 * Describes a message and carries its payload from sender to callback. A sender fills a
 * MessageData with one of the setters, which also records the type, and passes it along with the
 * identifier's messageID; the callback reads it back with the matching getter. The identifiers are
 * shared globals whose messageID is valid only after MessageHandler::InitializeMessageIdentifiers
 * has run.
 */
#pragma once
// Engine messages: each message is one static MessageIdentifier. At start-up the
// identifiers get dense message IDs in the byte order of their names (notifications, option
// bit 2, get none), and MessageData carries the payload of one send.
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class Object;

// The constexpr constructor with literal arguments lets the global identifiers be initialised
// before any dynamic initialiser runs, so their addresses and names can be used early. Their IDs
// cannot.
struct MessageIdentifier
{
    // Bit flags that are added together: 5 is kSendToScripts with kDontSendToDisabled.
    enum Options : int
    {
        kNoOptions = 0,
        // Lets a class's catch-all callback count as a receiver in the bit matrix.
        kSendToScripts = 1,
        kUseNotificationManager = 2,
        kDontSendToDisabled = 4,
    };

    // Parameter types from 100000 up: value payloads.
    enum ParameterType : int
    {
        // Doubles as "unchecked" when a class registers a callback with this type.
        kNoParameter = 0,
        kInt = 100000,
        kBool = 100001,
        kFloat = 100002,
        kScriptObject = 100003,
        kCollision = 100004,
        kVelocity = 100005,
        kAnimatorMove = 100006,
        kCollision2D = 100007,
        kAudioMixerFloat = 100008,
        kAudioMixerBool = 100009,
        kCollider2DUpdate = 100010,
    };

    // Held as a plain pointer, so the text must live as long as the identifier. It is the key for
    // sorting and for finding duplicates.
    const char* messageName;
    // May be null; compared by content among definitions of one message.
    const char* scriptParamName;
    // Stays -1 until IDs are assigned, and for good in notifications. It can change when the set
    // of registered names changes, so it should not be stored across runs.
    int messageID;
    // Either a ParameterType from 100000 up or the class ID of an object payload.
    int parameterClassId;
    int options;

    constexpr MessageIdentifier(const char* name, int parameterType = kNoParameter, int inOptions = kNoOptions,
                                const char* scriptParameterName = nullptr)
        : messageName(name), scriptParamName(scriptParameterName), messageID(-1), parameterClassId(parameterType),
          options(inOptions)
    {
    }

    using RegisteredMessages = std::vector<MessageIdentifier*>;
    using SortedMessages = std::map<std::string, MessageIdentifier>;

    // Lists the built-in identifiers (table order); run-time initialisation.
    static void StaticInitialize();
    // Empties the list only; IDs already assigned stay in the identifiers.
    static void StaticDestroy();
    static RegisteredMessages& GetRegisteredMessages();
    // Tests only: lists one more identifier.
    static void RegisterForTests(MessageIdentifier& identifier);
    // By name; with notifications true only the identifiers with option bit 2, else only
    // those without it. Conflicting definitions are logged and the first one stays.
    static SortedMessages GetSortedMessages(bool notifications);
};

// The payload of one send; senders build it on the stack. The data word is pointer-sized
// on this 64-bit host, so an object payload fits.
struct MessageData
{
    // Set by each setter but not checked by the getters, so a reader must already know the
    // message's parameter type.
    int type = 0;
    intptr_t data = 0;
    // Separate from the data word: no setter here writes it and no getter reads it.
    ScriptingObjectPtr scriptingObjectData = nullptr;

    MessageData() = default;

    void SetInt(int value)
    {
        type = MessageIdentifier::kInt;
        // Negative values are sign-extended, and GetInt narrows them back: -1 is stored as all
        // ones and read as -1.
        data = value;
    }
    void SetBool(bool value)
    {
        type = MessageIdentifier::kBool;
        data = value ? 1 : 0;
    }
    void SetFloat(float value)
    {
        type = MessageIdentifier::kFloat;
        uint32_t bits;
        // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000,
        // and 0.5f is not cut to 0.
        std::memcpy(&bits, &value, 4);
        data = static_cast<intptr_t>(bits);
    }
    // An engine object of the given class.
    void SetObject(Object* object, int classID)
    {
        // Class IDs share this field with the value types, so they must stay below 100000 to be
        // told apart.
        type = classID;
        data = reinterpret_cast<intptr_t>(object);
    }

    int GetInt() const { return static_cast<int>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        // Keeps the low 32 bits, the ones SetFloat filled, and copies them back into a float.
        uint32_t bits = static_cast<uint32_t>(data);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // Returns the pointer as stored, without a class check or any ownership; the sender must keep
    // the object alive during the send.
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
};

// The built-in messages.
extern MessageIdentifier kEnterTrigger;
// These declarations refer to single shared objects, so an ID written at start-up is seen by all
// users of the identifier.
extern MessageIdentifier kExitTrigger;
extern MessageIdentifier kStayTrigger;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kCollisionEnter2D;
extern MessageIdentifier kCollisionExit2D;
extern MessageIdentifier kCollisionStay2D;
extern MessageIdentifier kTriggerEnter2D;
extern MessageIdentifier kTriggerExit2D;
extern MessageIdentifier kTriggerStay2D;
extern MessageIdentifier kJointBreak2D;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kDidModifyValidity;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kLayerChanged;
// Has option bit 2, so its messageID stays -1 and cannot index the dispatch tables.
extern MessageIdentifier kDestroyedComponentNotification;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidRemoveComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kConnectionAttemptFailed;
extern MessageIdentifier kMasterServerConnectionAttemptFailed;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kSceneWasLoaded;
extern MessageIdentifier kPlayerPause;
extern MessageIdentifier kPlayerFocus;
extern MessageIdentifier kPlayerQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidDeleteMotion;
extern MessageIdentifier kDidVelocityChange;
extern MessageIdentifier kDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kDidModifyAudioMixer;
extern MessageIdentifier kChangeAudioMixerFloat;
extern MessageIdentifier kChangeAudioMixerMute;
extern MessageIdentifier kChangeAudioMixerSolo;
extern MessageIdentifier kChangeAudioMixerBypassGroupEffects;
extern MessageIdentifier kChangeAudioMixerBypassSingleEffect;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kMovieEvent;
extern MessageIdentifier kCanvasGroupChanged;
extern MessageIdentifier kCanvasHierarchyChanged;
extern MessageIdentifier kDidDeleteBillboard;
extern MessageIdentifier kDidModifyBillboardBounds;
extern MessageIdentifier kUpdateCollider2D;
