#pragma once
// The managed classes and methods of the engine's library that native code uses, resolved
// once after the engine assembly is loaded: 122 entries in a fixed order, each a class or a
// method, required or optional. Missing entries hold null (the null method). The table is
// built on first request and then cleared and rebuilt with the common classes on every
// reload of the scripting domain.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr androidJNIHelperInternal = nullptr;
    ScriptingClassPtr androidJNIHelper = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingMethodMono applicationCallLogCallback;
    ScriptingClassPtr assemblyIsEditorAssembly = nullptr;
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingMethodMono attributeHelperEngineCheckIsEditorScript;
    ScriptingMethodMono attributeHelperEngineGetParentTypeDisallowingMultipleInclusion;
    ScriptingMethodMono attributeHelperEngineGetRequiredComponents;
    ScriptingMethodMono audioSettingsInvokeOnAudioConfigurationChanged;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingMethodMono cameraFireOnPostRender;
    ScriptingMethodMono cameraFireOnPreCull;
    ScriptingMethodMono cameraFireOnPreRender;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingMethodMono cullingGroupSendEvents;
    ScriptingClassPtr display = nullptr;
    ScriptingMethodMono displayFireDisplaysUpdated;
    ScriptingMethodMono displayRecreateDisplayList;
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr hideInInspector = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingMethodMono iSerializationCallbackReceiverOnAfterDeserialize;
    ScriptingMethodMono iSerializationCallbackReceiverOnBeforeSerialize;
    ScriptingClassPtr keyframe = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr lOD = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingMethodMono rectTransformSendReapplyDrivenProperties;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    ScriptingClassPtr rPC = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingMethodMono sendMouseEventsDoSendMouseEvents;
    ScriptingMethodMono sendMouseEventsSetMouseMoved;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr setupCoroutine = nullptr;
    ScriptingMethodMono setupCoroutineInvokeMember;
    ScriptingMethodMono setupCoroutineInvokeMoveNext;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingMethodMono stackTraceUtilityExtractStackTrace;
    ScriptingMethodMono stackTraceUtilityPostprocessStacktrace;
    ScriptingMethodMono extractStringFromExceptionInternal;
    ScriptingMethodMono stackTraceUtilitySetProjectFolder;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingMethodMono unhandledExceptionHandlerRegisterUECatcher;
    ScriptingClassPtr orvaneException = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr wWW = nullptr;
    ScriptingClassPtr playable = nullptr;
    ScriptingClassPtr aDBannerView = nullptr;
    ScriptingMethodMono aDBannerViewFireBannerFailedToLoad;
    ScriptingMethodMono aDBannerViewFireBannerWasClicked;
    ScriptingMethodMono aDBannerViewFireBannerWasLoaded;
    ScriptingClassPtr aDInterstitialAd = nullptr;
    ScriptingMethodMono aDInterstitialAdFireInterstitialWasLoaded;
    ScriptingMethodMono aDInterstitialAdFireInterstitialWasViewed;
    ScriptingClassPtr localNotification = nullptr;
    ScriptingClassPtr onDemandResourcesRequest = nullptr;
    ScriptingClassPtr remoteNotification = nullptr;
    ScriptingClassPtr commandBuffer = nullptr;
    ScriptingClassPtr graphicsDeviceType = nullptr;
    ScriptingClassPtr reflectionProbeBlendInfo = nullptr;
    ScriptingClassPtr sphericalHarmonicsL2 = nullptr;
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr;
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingMethodMono gameCenterPlatformAchievementCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformAuthenticateCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformClearAchievementDescriptions;
    ScriptingMethodMono gameCenterPlatformClearFriends;
    ScriptingMethodMono gameCenterPlatformClearUsers;
    ScriptingMethodMono gameCenterPlatformLeaderboardCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformPopulateLocalUser;
    ScriptingMethodMono gameCenterPlatformProgressCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformSafeSetUserImage;
    ScriptingMethodMono gameCenterPlatformScoreCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformScoreLoaderCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformSetAchievementDescription;
    ScriptingMethodMono gameCenterPlatformSetAchievementDescriptionImage;
    ScriptingMethodMono gameCenterPlatformSetFriendImage;
    ScriptingMethodMono gameCenterPlatformSetFriends;
    ScriptingMethodMono gameCenterPlatformSetUser;
    ScriptingMethodMono gameCenterPlatformSetUserImage;
    ScriptingMethodMono gameCenterPlatformTriggerAchievementDescriptionCallback;
    ScriptingMethodMono gameCenterPlatformTriggerFriendsCallbackWrapper;
    ScriptingMethodMono gameCenterPlatformTriggerResetAchievementCallback;
    ScriptingMethodMono gameCenterPlatformTriggerUsersCallbackWrapper;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
};

// The table, built (and hooked to the common classes' fill and clear) when absent; null (an
// all-null table by reference) until the script manager has loaded the engine library.
CoreScriptingClasses& GetCoreScriptingClasses();
CoreScriptingClasses* GetCoreScriptingClassesPtr();
// A new table, every entry looked up in table order; missing required entries are logged.
void InitializeCoreScriptingClasses();
// Frees the table; the next request builds a new one.
void CleanupCoreScriptingClasses();
// The entry count of the table, for its checks.
int GetCoreScriptingClassesEntryCount();

// Builds the table now (hooking it to the common classes), replacing one that exists.
void FillCoreScriptingClasses();
// The table's method of that class and name (null when the table has no such entry or is not
// filled); the method itself is null when the engine library lacks it.
const ScriptingMethodMono* FindCoreScriptingMethod(const char* className, const char* methodName);
// Frees it, as the clear of a domain reload does.
void ClearCoreScriptingClasses();
