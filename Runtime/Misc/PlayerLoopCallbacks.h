#pragma once
// The phase table: 44 optional functions through which modules take part in a frame. A
// module stores its functions into its own fields when it initialises; the frame calls a
// field only when it is set, so it never depends on which modules exist. The free fields
// are extension points that no module of this build fills; the frame still calls them at
// their place when set.
struct PlayerLoopCallbacks
{
    using Function = void (*)();
    using DisplayFunction = void (*)(int displayIndex);

    Function AIUpdate;                                  // 0
    Function AIUpdatePostScript;                        // 1
    Function PhysicsFixedUpdate;                        // 2
    Function PhysicsUpdate;                             // 3
    Function PhysicsRefreshWhenPaused;                  // 4
    Function PhysicsSkinnedClothUpdate;                 // 5
    Function PhysicsResetInterpolatedTransformPosition; // 6
    Function Physics2DUpdate;                           // 7
    Function Physics2DFixedUpdate;                      // 8
    Function LegacyFixedAnimationUpdate;                // 9
    Function LegacyAnimationUpdate;                     // 10
    Function PreMainThreadJobHook;                      // 11 free
    Function PreRenderHook;                             // 12 free
    DisplayFunction PostCameraRenderHook;               // 13 free
    Function PreInputHook;                              // 14 free
    Function AlignCanvasRectTransformWithCamera;        // 15
    Function WillRenderCanvases;                        // 16
    Function AfterUploadHookB;                          // 17 free
    Function AfterUploadHookA;                          // 18 free
    Function TextRenderingGarbageCollect;               // 19
    Function ParticleSystemBeginUpdateAll;              // 20
    Function ParticleSystemEndUpdateAll;                // 21
    Function ParticlesLegacyUpdateAllParticleSystems;   // 22
    Function DirectorUpdate;                            // 23
    Function DirectorLateUpdate;                        // 24
    Function DirectorFixedUpdate;                       // 25
    Function DirectorUpdateAnimationBegin;              // 26
    Function DirectorUpdateAnimationEnd;                // 27
    Function DirectorFixedUpdatePostPhysics;            // 28
    Function DirectorRenderImage;                       // 29
    Function DirectorAdvanceTime;                       // 30
    Function DirectorFixedAdvanceTime;                  // 31
    Function WindUpdate;                                // 32
    Function UpdateEnlightenRuntimeManager;             // 33
    Function CloudWebServicesUpdate;                    // 34
    Function OrvaneWebRequestUpdate;                    // 35
    Function ZarnetUpdate;                              // 36
    Function VRFixedUpdate;                             // 37
    Function VRBeginFrame;                              // 38
    Function VREarlyUpdate;                             // 39
    Function VRUpdate;                                  // 40
    Function VREndFrame;                                // 41
    DisplayFunction IMGUIRenderOverlays;                // 42
    Function IMGUISendQueuedEvents;                     // 43
};

// All fields empty at start.
extern PlayerLoopCallbacks gPlayerLoopCallbacks;
