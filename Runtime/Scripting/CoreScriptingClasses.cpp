/*
 * Resolves a fixed list of engine script classes and methods into one heap-allocated table for
 * native code. A constant descriptor array says what to look up and which table member receives
 * it, and one loop walks it. The table is built on first read, once the script manager has the
 * engine image, or by a fill callback registered with the common class table; the matching clear
 * callback frees it. The functions share one global pointer, and each rebuild replaces the table,
 * so addresses inside it last only until the next fill or clear.
 */
#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"

#include <cstring>
#include <iterator>

namespace
{
// The descriptors carry no assembly field: each lookup here uses this one library, so a class from
// another assembly cannot be listed without extending the entry and the four lookup calls.
constexpr const char* kCoreScriptingAssembly = "OrvaneEngine.dll";
constexpr const char* kCoreEngine = "OrvaneEngine";
constexpr const char* kCoreDirector = "OrvaneEngine.Experimental.Director";
constexpr const char* kCoreIOS = "OrvaneEngine.iOS";
constexpr const char* kCoreRendering = "OrvaneEngine.Rendering";
constexpr const char* kCoreSerialization = "OrvaneEngine.Serialization";
constexpr const char* kCoreGameCenter = "OrvaneEngine.SocialPlatforms.GameCenter";

// Class or method decides which lookup runs and which member is written; required or optional
// decides whether a failed lookup is reported from here. The two can differ within one script
// type: ISerializationCallbackReceiver is a required class, while its OnAfterDeserialize and
// OnBeforeSerialize are optional methods.
enum CoreEntryKind
{
    // Required does not mean guaranteed: a missing class is logged by RequireType, and readers
    // still have to cope with a null entry.
    kRequiredClass,
    kOptionalClass,
    kRequiredMethod,
    kOptionalMethod,
};

// One row: where to look a script item up and where in CoreScriptingClasses to store it. Exactly
// one of the two member pointers is set, and it must agree with kind. The Camera class row has
// klass and a null methodName; the Camera FireOnPreCull row has methodName and method but a null
// klass. A row whose kind and pointer disagree would make the fill write through a null member
// pointer.
struct CoreScriptingEntry
{
    CoreEntryKind kind;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    // These are pointers to data members, not addresses, so the same constant rows can fill
    // whichever table instance is passed. That lets a new table be completed while the old one is
    // still published.
    ScriptingClassPtr CoreScriptingClasses::*klass;
    ScriptingMethodMono CoreScriptingClasses::*method;
};

// clang-format off
const CoreScriptingEntry kCoreScriptingEntries[] = {
    {kOptionalClass, kCoreEngine, "_AndroidJNIHelper", nullptr, &CoreScriptingClasses::androidJNIHelperInternal, nullptr},
    {kOptionalClass, kCoreEngine, "AndroidJNIHelper", nullptr, &CoreScriptingClasses::androidJNIHelper, nullptr},
    {kRequiredClass, kCoreEngine, "AnimationCurve", nullptr, &CoreScriptingClasses::animationCurve, nullptr},
    {kOptionalClass, kCoreEngine, "Animator", nullptr, &CoreScriptingClasses::animator, nullptr},
    {kRequiredMethod, kCoreEngine, "Application", "CallLogCallback", nullptr, &CoreScriptingClasses::applicationCallLogCallback},
    {kRequiredClass, kCoreEngine, "AssemblyIsEditorAssembly", nullptr, &CoreScriptingClasses::assemblyIsEditorAssembly, nullptr},
    {kRequiredClass, kCoreEngine, "AssetBundleCreateRequest", nullptr, &CoreScriptingClasses::assetBundleCreateRequest, nullptr},
    {kRequiredClass, kCoreEngine, "AssetBundleRequest", nullptr, &CoreScriptingClasses::assetBundleRequest, nullptr},
    {kRequiredClass, kCoreEngine, "AsyncOperation", nullptr, &CoreScriptingClasses::asyncOperation, nullptr},
    {kRequiredMethod, kCoreEngine, "AttributeHelperEngine", "CheckIsEditorScript", nullptr, &CoreScriptingClasses::attributeHelperEngineCheckIsEditorScript},
    {kRequiredMethod, kCoreEngine, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", nullptr, &CoreScriptingClasses::attributeHelperEngineGetParentTypeDisallowingMultipleInclusion},
    {kRequiredMethod, kCoreEngine, "AttributeHelperEngine", "GetRequiredComponents", nullptr, &CoreScriptingClasses::attributeHelperEngineGetRequiredComponents},
    {kRequiredMethod, kCoreEngine, "AudioSettings", "InvokeOnAudioConfigurationChanged", nullptr, &CoreScriptingClasses::audioSettingsInvokeOnAudioConfigurationChanged},
    {kRequiredClass, kCoreEngine, "BitStream", nullptr, &CoreScriptingClasses::bitStream, nullptr},
    {kOptionalClass, kCoreEngine, "BoneWeight", nullptr, &CoreScriptingClasses::boneWeight, nullptr},
    {kOptionalClass, kCoreEngine, "Bounds", nullptr, &CoreScriptingClasses::bounds, nullptr},
    {kOptionalClass, kCoreEngine, "CacheIndex", nullptr, &CoreScriptingClasses::cacheIndex, nullptr},
    {kOptionalClass, kCoreEngine, "Camera", nullptr, &CoreScriptingClasses::camera, nullptr},
    {kRequiredMethod, kCoreEngine, "Camera", "FireOnPostRender", nullptr, &CoreScriptingClasses::cameraFireOnPostRender},
    {kRequiredMethod, kCoreEngine, "Camera", "FireOnPreCull", nullptr, &CoreScriptingClasses::cameraFireOnPreCull},
    {kRequiredMethod, kCoreEngine, "Camera", "FireOnPreRender", nullptr, &CoreScriptingClasses::cameraFireOnPreRender},
    {kOptionalClass, kCoreEngine, "Color", nullptr, &CoreScriptingClasses::color, nullptr},
    {kOptionalClass, kCoreEngine, "Color32", nullptr, &CoreScriptingClasses::color32, nullptr},
    {kRequiredClass, kCoreEngine, "Component", nullptr, &CoreScriptingClasses::component, nullptr},
    {kRequiredClass, kCoreEngine, "Coroutine", nullptr, &CoreScriptingClasses::coroutine, nullptr},
    {kRequiredMethod, kCoreEngine, "CullingGroup", "SendEvents", nullptr, &CoreScriptingClasses::cullingGroupSendEvents},
    {kOptionalClass, kCoreEngine, "Display", nullptr, &CoreScriptingClasses::display, nullptr},
    {kRequiredMethod, kCoreEngine, "Display", "FireDisplaysUpdated", nullptr, &CoreScriptingClasses::displayFireDisplaysUpdated},
    {kRequiredMethod, kCoreEngine, "Display", "RecreateDisplayList", nullptr, &CoreScriptingClasses::displayRecreateDisplayList},
    {kRequiredClass, kCoreEngine, "Gradient", nullptr, &CoreScriptingClasses::gradient, nullptr},
    {kOptionalClass, kCoreEngine, "GradientAlphaKey", nullptr, &CoreScriptingClasses::gradientAlphaKey, nullptr},
    {kOptionalClass, kCoreEngine, "GradientColorKey", nullptr, &CoreScriptingClasses::gradientColorKey, nullptr},
    {kOptionalClass, kCoreEngine, "HideInInspector", nullptr, &CoreScriptingClasses::hideInInspector, nullptr},
    {kRequiredClass, kCoreEngine, "HostData", nullptr, &CoreScriptingClasses::hostData, nullptr},
    {kOptionalClass, kCoreEngine, "ImageEffectOpaque", nullptr, &CoreScriptingClasses::imageEffectOpaque, nullptr},
    {kOptionalClass, kCoreEngine, "ImageEffectTransformsToLDR", nullptr, &CoreScriptingClasses::imageEffectTransformsToLDR, nullptr},
    {kRequiredClass, kCoreEngine, "ISerializationCallbackReceiver", nullptr, &CoreScriptingClasses::iSerializationCallbackReceiver, nullptr},
    {kOptionalMethod, kCoreEngine, "ISerializationCallbackReceiver", "OnAfterDeserialize", nullptr, &CoreScriptingClasses::iSerializationCallbackReceiverOnAfterDeserialize},
    {kOptionalMethod, kCoreEngine, "ISerializationCallbackReceiver", "OnBeforeSerialize", nullptr, &CoreScriptingClasses::iSerializationCallbackReceiverOnBeforeSerialize},
    {kRequiredClass, kCoreEngine, "Keyframe", nullptr, &CoreScriptingClasses::keyframe, nullptr},
    {kOptionalClass, kCoreEngine, "LayerMask", nullptr, &CoreScriptingClasses::layerMask, nullptr},
    {kOptionalClass, kCoreEngine, "LOD", nullptr, &CoreScriptingClasses::lOD, nullptr},
    {kOptionalClass, kCoreEngine, "Matrix4x4", nullptr, &CoreScriptingClasses::matrix4x4, nullptr},
    {kRequiredClass, kCoreEngine, "MonoBehaviour", nullptr, &CoreScriptingClasses::monoBehaviour, nullptr},
    {kRequiredClass, kCoreEngine, "NetworkMessageInfo", nullptr, &CoreScriptingClasses::networkMessageInfo, nullptr},
    {kRequiredClass, kCoreEngine, "NetworkPlayer", nullptr, &CoreScriptingClasses::networkPlayer, nullptr},
    {kRequiredClass, kCoreEngine, "NetworkViewID", nullptr, &CoreScriptingClasses::networkViewID, nullptr},
    {kRequiredClass, kCoreEngine, "Object", nullptr, &CoreScriptingClasses::object, nullptr},
    {kOptionalClass, kCoreEngine, "ProceduralPropertyDescription", nullptr, &CoreScriptingClasses::proceduralPropertyDescription, nullptr},
    {kOptionalClass, kCoreEngine, "Quaternion", nullptr, &CoreScriptingClasses::quaternion, nullptr},
    {kOptionalClass, kCoreEngine, "Rect", nullptr, &CoreScriptingClasses::rect, nullptr},
    {kOptionalClass, kCoreEngine, "RectOffset", nullptr, &CoreScriptingClasses::rectOffset, nullptr},
    {kRequiredMethod, kCoreEngine, "RectTransform", "SendReapplyDrivenProperties", nullptr, &CoreScriptingClasses::rectTransformSendReapplyDrivenProperties},
    {kOptionalClass, kCoreEngine, "RenderTexture", nullptr, &CoreScriptingClasses::renderTexture, nullptr},
    {kOptionalClass, kCoreEngine, "Resolution", nullptr, &CoreScriptingClasses::resolution, nullptr},
    {kRequiredClass, kCoreEngine, "ResourceRequest", nullptr, &CoreScriptingClasses::resourceRequest, nullptr},
    {kRequiredClass, kCoreEngine, "RPC", nullptr, &CoreScriptingClasses::rPC, nullptr},
    {kRequiredClass, kCoreEngine, "ScriptableObject", nullptr, &CoreScriptingClasses::scriptableObject, nullptr},
    {kRequiredMethod, kCoreEngine, "SendMouseEvents", "DoSendMouseEvents", nullptr, &CoreScriptingClasses::sendMouseEventsDoSendMouseEvents},
    {kRequiredMethod, kCoreEngine, "SendMouseEvents", "SetMouseMoved", nullptr, &CoreScriptingClasses::sendMouseEventsSetMouseMoved},
    {kRequiredClass, kCoreEngine, "SerializeField", nullptr, &CoreScriptingClasses::serializeField, nullptr},
    {kRequiredClass, kCoreEngine, "SerializePrivateVariables", nullptr, &CoreScriptingClasses::serializePrivateVariables, nullptr},
    {kRequiredClass, kCoreEngine, "SetupCoroutine", nullptr, &CoreScriptingClasses::setupCoroutine, nullptr},
    {kRequiredMethod, kCoreEngine, "SetupCoroutine", "InvokeMember", nullptr, &CoreScriptingClasses::setupCoroutineInvokeMember},
    {kRequiredMethod, kCoreEngine, "SetupCoroutine", "InvokeMoveNext", nullptr, &CoreScriptingClasses::setupCoroutineInvokeMoveNext},
    {kRequiredClass, kCoreEngine, "SharedBetweenAnimatorsAttribute", nullptr, &CoreScriptingClasses::sharedBetweenAnimatorsAttribute, nullptr},
    {kRequiredMethod, kCoreEngine, "StackTraceUtility", "ExtractStackTrace", nullptr, &CoreScriptingClasses::stackTraceUtilityExtractStackTrace},
    {kRequiredMethod, kCoreEngine, "StackTraceUtility", "PostprocessStacktrace", nullptr, &CoreScriptingClasses::stackTraceUtilityPostprocessStacktrace},
    {kRequiredMethod, kCoreEngine, "StackTraceUtility", "ExtractStringFromExceptionInternal", nullptr, &CoreScriptingClasses::extractStringFromExceptionInternal},
    {kRequiredMethod, kCoreEngine, "StackTraceUtility", "SetProjectFolder", nullptr, &CoreScriptingClasses::stackTraceUtilitySetProjectFolder},
    {kRequiredClass, kCoreEngine, "StateMachineBehaviour", nullptr, &CoreScriptingClasses::stateMachineBehaviour, nullptr},
    {kRequiredMethod, kCoreEngine, "UnhandledExceptionHandler", "RegisterUECatcher", nullptr, &CoreScriptingClasses::unhandledExceptionHandlerRegisterUECatcher},
    {kRequiredClass, kCoreEngine, "OrvaneException", nullptr, &CoreScriptingClasses::orvaneException, nullptr},
    {kOptionalClass, kCoreEngine, "Vector2", nullptr, &CoreScriptingClasses::vector2, nullptr},
    {kOptionalClass, kCoreEngine, "Vector3", nullptr, &CoreScriptingClasses::vector3, nullptr},
    {kOptionalClass, kCoreEngine, "Vector4", nullptr, &CoreScriptingClasses::vector4, nullptr},
    {kRequiredClass, kCoreEngine, "WaitForEndOfFrame", nullptr, &CoreScriptingClasses::waitForEndOfFrame, nullptr},
    {kRequiredClass, kCoreEngine, "WaitForFixedUpdate", nullptr, &CoreScriptingClasses::waitForFixedUpdate, nullptr},
    {kRequiredClass, kCoreEngine, "WaitForSeconds", nullptr, &CoreScriptingClasses::waitForSeconds, nullptr},
    {kOptionalClass, kCoreEngine, "WWW", nullptr, &CoreScriptingClasses::wWW, nullptr},
    {kRequiredClass, kCoreDirector, "Playable", nullptr, &CoreScriptingClasses::playable, nullptr},
    {kRequiredClass, kCoreIOS, "ADBannerView", nullptr, &CoreScriptingClasses::aDBannerView, nullptr},
    {kRequiredMethod, kCoreIOS, "ADBannerView", "FireBannerFailedToLoad", nullptr, &CoreScriptingClasses::aDBannerViewFireBannerFailedToLoad},
    {kRequiredMethod, kCoreIOS, "ADBannerView", "FireBannerWasClicked", nullptr, &CoreScriptingClasses::aDBannerViewFireBannerWasClicked},
    {kRequiredMethod, kCoreIOS, "ADBannerView", "FireBannerWasLoaded", nullptr, &CoreScriptingClasses::aDBannerViewFireBannerWasLoaded},
    {kRequiredClass, kCoreIOS, "ADInterstitialAd", nullptr, &CoreScriptingClasses::aDInterstitialAd, nullptr},
    {kRequiredMethod, kCoreIOS, "ADInterstitialAd", "FireInterstitialWasLoaded", nullptr, &CoreScriptingClasses::aDInterstitialAdFireInterstitialWasLoaded},
    {kRequiredMethod, kCoreIOS, "ADInterstitialAd", "FireInterstitialWasViewed", nullptr, &CoreScriptingClasses::aDInterstitialAdFireInterstitialWasViewed},
    {kRequiredClass, kCoreIOS, "LocalNotification", nullptr, &CoreScriptingClasses::localNotification, nullptr},
    {kOptionalClass, kCoreIOS, "OnDemandResourcesRequest", nullptr, &CoreScriptingClasses::onDemandResourcesRequest, nullptr},
    {kRequiredClass, kCoreIOS, "RemoteNotification", nullptr, &CoreScriptingClasses::remoteNotification, nullptr},
    {kOptionalClass, kCoreRendering, "CommandBuffer", nullptr, &CoreScriptingClasses::commandBuffer, nullptr},
    {kOptionalClass, kCoreRendering, "GraphicsDeviceType", nullptr, &CoreScriptingClasses::graphicsDeviceType, nullptr},
    {kOptionalClass, kCoreRendering, "ReflectionProbeBlendInfo", nullptr, &CoreScriptingClasses::reflectionProbeBlendInfo, nullptr},
    {kOptionalClass, kCoreRendering, "SphericalHarmonicsL2", nullptr, &CoreScriptingClasses::sphericalHarmonicsL2, nullptr},
    {kRequiredClass, kCoreSerialization, "FormerlySerializedAsAttribute", nullptr, &CoreScriptingClasses::formerlySerializedAsAttribute, nullptr},
    {kRequiredClass, kCoreGameCenter, "GameCenterPlatform", nullptr, &CoreScriptingClasses::gameCenterPlatform, nullptr},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "AchievementCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformAchievementCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "AuthenticateCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformAuthenticateCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ClearAchievementDescriptions", nullptr, &CoreScriptingClasses::gameCenterPlatformClearAchievementDescriptions},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ClearFriends", nullptr, &CoreScriptingClasses::gameCenterPlatformClearFriends},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ClearUsers", nullptr, &CoreScriptingClasses::gameCenterPlatformClearUsers},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "LeaderboardCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformLeaderboardCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "PopulateLocalUser", nullptr, &CoreScriptingClasses::gameCenterPlatformPopulateLocalUser},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ProgressCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformProgressCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SafeSetUserImage", nullptr, &CoreScriptingClasses::gameCenterPlatformSafeSetUserImage},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ScoreCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformScoreCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "ScoreLoaderCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformScoreLoaderCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetAchievementDescription", nullptr, &CoreScriptingClasses::gameCenterPlatformSetAchievementDescription},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetAchievementDescriptionImage", nullptr, &CoreScriptingClasses::gameCenterPlatformSetAchievementDescriptionImage},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetFriendImage", nullptr, &CoreScriptingClasses::gameCenterPlatformSetFriendImage},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetFriends", nullptr, &CoreScriptingClasses::gameCenterPlatformSetFriends},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetUser", nullptr, &CoreScriptingClasses::gameCenterPlatformSetUser},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "SetUserImage", nullptr, &CoreScriptingClasses::gameCenterPlatformSetUserImage},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "TriggerAchievementDescriptionCallback", nullptr, &CoreScriptingClasses::gameCenterPlatformTriggerAchievementDescriptionCallback},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "TriggerFriendsCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformTriggerFriendsCallbackWrapper},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "TriggerResetAchievementCallback", nullptr, &CoreScriptingClasses::gameCenterPlatformTriggerResetAchievementCallback},
    {kRequiredMethod, kCoreGameCenter, "GameCenterPlatform", "TriggerUsersCallbackWrapper", nullptr, &CoreScriptingClasses::gameCenterPlatformTriggerUsersCallbackWrapper},
    {kRequiredClass, kCoreGameCenter, "GcAchievementData", nullptr, &CoreScriptingClasses::gcAchievementData, nullptr},
    {kRequiredClass, kCoreGameCenter, "GcAchievementDescriptionData", nullptr, &CoreScriptingClasses::gcAchievementDescriptionData, nullptr},
    {kRequiredClass, kCoreGameCenter, "GcScoreData", nullptr, &CoreScriptingClasses::gcScoreData, nullptr},
    {kRequiredClass, kCoreGameCenter, "GcUserProfileData", nullptr, &CoreScriptingClasses::gcUserProfileData, nullptr},
};
// clang-format on
static_assert(std::size(kCoreScriptingEntries) == 122, "the table has 122 entries");

// Owned here; null until the first fill and again after a cleanup. The null state is what makes
// GetCoreScriptingClassesPtr try to build a table, so the pointer must not be left at freed
// memory.
CoreScriptingClasses* gCoreScriptingClasses = nullptr;

// Performs one lookup and stores its result in the member the row names. The result is stored even
// when it is null, and nothing is returned, so the caller learns of a missing item only from the
// log or from the entry itself.
void FillCoreScriptingEntry(CoreScriptingClasses& table, const CoreScriptingEntry& entry)
{
    // There is no default branch, so a new CoreEntryKind needs its own case; without one its rows
    // would be skipped and their entries left as the table was created.
    switch (entry.kind)
    {
    case kRequiredClass:
        // The member access entry.klass binds tighter than .*, so this reads as
        // table.*(entry.klass). For the "Keyframe" row it writes table.keyframe.
        table.*entry.klass = RequireType(kCoreScriptingAssembly, entry.nameSpace, entry.className);
        break;
    case kOptionalClass:
        table.*entry.klass = OptionalType(kCoreScriptingAssembly, entry.nameSpace, entry.className);
        break;
    case kRequiredMethod:
        // A failure gives a message such as "Unable to find method FireOnPreCull in
        // [OrvaneEngine.dll]OrvaneEngine.Camera", and the null method is stored all the same.
        table.*entry.method = RequireMethod(kCoreScriptingAssembly, entry.nameSpace, entry.className, entry.methodName);
        break;
    case kOptionalMethod:
        table.*entry.method =
            OptionalMethod(kCoreScriptingAssembly, entry.nameSpace, entry.className, entry.methodName);
        break;
    }
}

// Before any table exists (no engine assembly loaded yet) readers see every entry null.
// Never written: the loading thread may read it while the main thread does.
CoreScriptingClasses& EmptyCoreScriptingClasses()
{
    // A function-local static is constructed once, on the first call, even when two threads arrive
    // together. It lives until the program ends, so a reference to it outlasts the real tables.
    static CoreScriptingClasses s_Empty;
    return s_Empty;
}
} // namespace

// Builds a complete new table before touching the published one, so code that asks for the table
// during the lookups still gets the previous one if there was one. It serves the first fill and,
// as the registered callback, each later refill. Nothing is carried over from the old table: each
// row is looked up again.
void InitializeCoreScriptingClasses()
{
    auto* table = ORVANE_NEW(CoreScriptingClasses, kMemScriptManager)();
    for (const CoreScriptingEntry& entry : kCoreScriptingEntries)
        FillCoreScriptingEntry(*table, entry);
    // The old table goes first, then the new one is published. In the opposite order the cleanup
    // would free the table just built and leave the global null.
    CleanupCoreScriptingClasses();
    gCoreScriptingClasses = table;
}

// Frees the table and returns to the unfilled state. It is the callback run by
// ClearCommonScriptingClasses and is also called by each rebuild. Pointers and references into the
// table that were handed out earlier are invalid afterwards, so callers should ask again instead
// of keeping them across a reload.
void CleanupCoreScriptingClasses()
{
    ORVANE_DELETE(gCoreScriptingClasses, kMemScriptManager);
    // Without this reset the next read would return the freed table instead of building one, and
    // the next cleanup would free it twice.
    gCoreScriptingClasses = nullptr;
}

// Returns the current table, building it on demand. An existing table is returned unchanged; with
// no table but the engine image present, it is filled now; otherwise the result is null. That null
// is not remembered, so a later call succeeds once the library is loaded. A table that was cleared
// comes back the same way if the image is present at the next call.
CoreScriptingClasses* GetCoreScriptingClassesPtr()
{
    // Asked before the script manager has loaded the engine library (nothing could resolve
    // yet): no table, rather than one kept with every entry null and logged missing.
    const MonoManager* manager = GetMonoManagerPtr();
    // The manager can be null, so it is tested before GetScriptImage is called on it; an existing
    // table skips both tests.
    if (gCoreScriptingClasses == nullptr && manager != nullptr &&
        manager->GetScriptImage(MonoManager::kEngineAssembly) != nullptr)
        FillCoreScriptingClasses();
    return gCoreScriptingClasses;
}

// Gives a reference in each case: without a table the shared empty one stands in, so a caller can
// test an entry for null without testing for the table first. The reference is not const, but a
// write made while there is no table would land in the shared empty one and be seen by later
// readers, so treat it as read-only. A reference to the empty table does not turn into the real
// one after a fill; ask again.
CoreScriptingClasses& GetCoreScriptingClasses()
{
    CoreScriptingClasses* table = GetCoreScriptingClassesPtr();
    return table != nullptr ? *table : EmptyCoreScriptingClasses();
}

// Counts the descriptor rows, 122, whether or not a table exists or its lookups succeeded.
int GetCoreScriptingClassesEntryCount()
{
    return static_cast<int>(std::size(kCoreScriptingEntries));
}

// Finds a method entry by its script names instead of its C++ member name. The two can differ:
// "StackTraceUtility" with "ExtractStringFromExceptionInternal" leads to
// extractStringFromExceptionInternal, which has no class prefix. The namespace is not compared, so
// class names in method rows have to stay unique across namespaces. A null return means a null
// argument, no table or no such row; a non-null return can still point to a null method whose
// lookup failed, so callers check both.
const ScriptingMethodMono* FindCoreScriptingMethod(const char* className, const char* methodName)
{
    CoreScriptingClasses* table = GetCoreScriptingClassesPtr();
    if (table == nullptr || className == nullptr || methodName == nullptr)
        return nullptr;
    // Linear scan, case-sensitive, first match wins. "Camera" has one class row and three method
    // rows, and only the method rows take part.
    for (const CoreScriptingEntry& entry : kCoreScriptingEntries)
    {
        // Class rows have a null methodName, so the test of entry.method has to come first to keep
        // that null away from strcmp.
        if (entry.method != nullptr && std::strcmp(entry.className, className) == 0 &&
            std::strcmp(entry.methodName, methodName) == 0)
            return &(table->*entry.method);
    }
    return nullptr;
}

// Fills now and makes sure later reloads fill and clear the table too. The direct call is needed
// because registering only stores the callbacks; they run the next time FillCommonScriptingClasses
// or ClearCommonScriptingClasses is called. Each call rebuilds the table, even when one exists.
void FillCoreScriptingClasses()
{
    InitializeCoreScriptingClasses();
    // This function runs again for each on-demand fill after a clear, and the check keeps it from
    // registering the pair again. After ResetModuleScriptingClassesForTests the check fails and
    // the pair is registered anew.
    if (!AreModuleScriptingClassesSetUp(&InitializeCoreScriptingClasses, &CleanupCoreScriptingClasses))
        SetupModuleScriptingClasses(&InitializeCoreScriptingClasses, &CleanupCoreScriptingClasses);
}

// Drops the table but leaves the callbacks registered, so the next FillCommonScriptingClasses
// builds it again.
void ClearCoreScriptingClasses()
{
    CleanupCoreScriptingClasses();
}
