#pragma once
// The kit's character controllers: an upright capsule moved by displacements through the scene's
// sweeps (collide and slide), climbing steps up to its step offset and treating slopes steeper
// than its limit as walls. Each controller carries a kinematic actor with its capsule shape, so
// the scene's other queries and bodies see the character. Positions are doubles, so a character
// far from the origin steps as finely as one near it.
#include "Platform/Physics3D/PxPhysics.h"

#include <vector>

namespace physx
{
class PxController;
class PxControllerManager;

struct PxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr PxExtendedVec3() = default;
    constexpr PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    bool operator==(const PxExtendedVec3&) const = default;
};

struct PxControllerShapeType
{
    enum Enum : PxU32
    {
        eBOX = 0,
        eCAPSULE = 1,
    };
};
struct PxControllerNonWalkableMode
{
    enum Enum : PxU32
    {
        ePREVENT_CLIMBING = 0,
        ePREVENT_CLIMBING_AND_FORCE_SLIDING = 1,
    };
};
struct PxCapsuleClimbingMode
{
    enum Enum : PxU32
    {
        eEASY = 0,
        eCONSTRAINED = 1,
    };
};
using PxControllerCollisionFlags = PxU8;
struct PxControllerCollisionFlag
{
    enum Enum : PxU8
    {
        eCOLLISION_SIDES = 1 << 0,
        eCOLLISION_UP = 1 << 1,
        eCOLLISION_DOWN = 1 << 2,
    };
};

// What a move touched: the contact in world space, the move's direction and length.
struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;
    PxReal length = 0.0f;
};
struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 triangleIndex = 0xFFFFFFFFu;
};
struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};
struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// Told, during a move and on the moving thread, of each shape and controller it touched (once
// each per move, in the order they were met).
class PxUserControllerHitReport
{
public:
    virtual ~PxUserControllerHitReport() = default;
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;
};

// Whether two controllers collide with each other.
class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() = default;
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

// The filters of one move: the query filter data and callback of its sweeps (the callback's
// pre-filter is asked when the flags say so) and the controller filter.
struct PxControllerFilters
{
    explicit PxControllerFilters(const PxFilterData* filterData = nullptr, PxQueryFilterCallback* callback = nullptr,
                                 PxControllerFilterCallback* cctFilterCallback = nullptr)
        : mFilterData(filterData), mFilterCallback(callback), mCCTFilterCallback(cctFilterCallback)
    {
    }
    const PxFilterData* mFilterData;
    PxQueryFilterCallback* mFilterCallback;
    PxU16 mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    PxControllerFilterCallback* mCCTFilterCallback;
};

class PxObstacleContext; // obstacles are not kept by this kit; a move takes null

struct PxCapsuleControllerDesc
{
    PxCapsuleControllerDesc() = default;
    // Back to the defaults.
    void setToDefault() { *this = PxCapsuleControllerDesc(); }
    // The kit's rules: a known shape type, scale coefficient ≥ 0, volume growth ≥ 1, density ≥ 0,
    // slope limit ≥ 0, step offset ≥ 0, contact offset > 0, a material, radius and height > 0,
    // and a step offset no more than the whole capsule's height (all finite).
    bool isValid() const;
    PxControllerShapeType::Enum getType() const { return type; }

    PxControllerShapeType::Enum type = PxControllerShapeType::eCAPSULE;
    PxExtendedVec3 position;
    PxVec3 upDirection{0.0f, 1.0f, 0.0f};
    PxReal slopeLimit = 0.707f; // the cosine of the steepest walkable slope
    PxReal invisibleWallHeight = 0.0f;
    PxReal maxJumpHeight = 0.0f;
    PxReal contactOffset = 0.1f;
    PxReal stepOffset = 0.5f;
    PxReal density = 10.0f;
    PxReal scaleCoeff = 0.8f;
    PxReal volumeGrowth = 1.5f;
    PxUserControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;
    PxControllerNonWalkableMode::Enum nonWalkableMode = PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    PxMaterial* material = nullptr;
    bool registerDeletionListener = true;
    void* userData = nullptr;
    PxReal radius = 0.0f;
    PxReal height = 0.0f; // of the cylinder between the caps
    PxCapsuleClimbingMode::Enum climbingMode = PxCapsuleClimbingMode::eEASY;
};

class PxController
{
public:
    PxController(const PxController&) = delete;
    PxController& operator=(const PxController&) = delete;
    virtual ~PxController();

    PxControllerShapeType::Enum getType() const { return PxControllerShapeType::eCAPSULE; }
    // Moves by the displacement, sliding and stepping; a displacement shorter than minDist is not
    // performed. Non-finite input moves nothing and answers 0. Returns the collision flags.
    PxControllerCollisionFlags move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime,
                                    const PxControllerFilters& filters, const PxObstacleContext* obstacles = nullptr);
    // The capsule's centre.
    const PxExtendedVec3& getPosition() const { return m_Position; }
    // A teleport; false for a non-finite position.
    bool setPosition(const PxExtendedVec3& position);
    PxExtendedVec3 getFootPosition() const;
    // Forgets what the last move cached (this kit keeps nothing between moves).
    void invalidateCache() {}
    // The kinematic actor that carries the capsule shape.
    PxRigidDynamic* getActor() const { return m_Actor; }
    PxReal getStepOffset() const { return m_StepOffset; }
    void setStepOffset(PxReal offset);
    PxReal getContactOffset() const { return m_ContactOffset; }
    void setContactOffset(PxReal offset);
    PxReal getSlopeLimit() const { return m_SlopeLimit; }
    PxVec3 getUpDirection() const { return PxVec3(0.0f, 1.0f, 0.0f); }
    PxControllerNonWalkableMode::Enum getNonWalkableMode() const { return m_NonWalkableMode; }
    PxCapsuleClimbingMode::Enum getClimbingMode() const { return m_ClimbingMode; }
    PxUserControllerHitReport* getReportCallback() const { return m_Report; }
    PxControllerManager* getManager() const { return m_Manager; }
    PxScene* getScene() const;
    void* getUserData() const { return m_UserData; }
    void setUserData(void* data) { m_UserData = data; }
    void release();

protected:
    friend class PxControllerManager;
    PxController(PxControllerManager& manager, const PxCapsuleControllerDesc& desc, PxRigidDynamic& actor);

    PxControllerManager* m_Manager;
    PxRigidDynamic* m_Actor;
    PxExtendedVec3 m_Position;
    PxReal m_Radius, m_Height;
    PxReal m_StepOffset, m_ContactOffset, m_SlopeLimit;
    PxControllerNonWalkableMode::Enum m_NonWalkableMode;
    PxCapsuleClimbingMode::Enum m_ClimbingMode;
    PxUserControllerHitReport* m_Report;
    void* m_UserData;

private:
    void PlaceActor();
    void ResizeShape();
    friend class PxCapsuleController;
};

class PxCapsuleController final : public PxController
{
public:
    PxReal getRadius() const { return m_Radius; }
    // False (and nothing changes) for a value that is not finite and positive.
    bool setRadius(PxReal radius);
    PxReal getHeight() const { return m_Height; }
    bool setHeight(PxReal height);

private:
    friend class PxControllerManager;
    using PxController::PxController;
};

class PxControllerManager
{
public:
    PxControllerManager(const PxControllerManager&) = delete;
    PxControllerManager& operator=(const PxControllerManager&) = delete;
    ~PxControllerManager();

    PxScene& getScene() const { return *m_Scene; }
    // Null for an invalid descriptor; the caller explains why.
    PxController* createController(const PxCapsuleControllerDesc& desc);
    PxU32 getNbControllers() const { return static_cast<PxU32>(m_Controllers.size()); }
    PxController* getController(PxU32 index) const;
    // The controller whose actor this is, or null.
    PxController* controllerOfActor(const PxRigidActor* actor) const;
    // Releases the controllers and the manager.
    void release();

private:
    friend PxControllerManager* PxCreateControllerManager(PxScene& scene);
    friend class PxController;
    explicit PxControllerManager(PxScene& scene) : m_Scene(&scene) {}
    void Forget(PxController& controller);

    PxScene* m_Scene;
    std::vector<PxController*> m_Controllers;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);
} // namespace physx
