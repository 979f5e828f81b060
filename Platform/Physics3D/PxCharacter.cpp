// Character controllers by collide and slide over the scene's sweeps. A move has three passes:
// up by the step offset (plus any upward part of the displacement), sideways sliding along the
// planes it meets, and down by what the up pass gained plus any fall. Every sweep reaches the
// contact offset past its motion and stops that far short of what it meets, so the capsule keeps
// a skin of the contact offset around it and finds the ground it stands on.
#include "Platform/Physics3D/PxCharacter.h"

#include "Platform/Physics3D/KitCore.h"

#include <algorithm>
#include <cmath>

namespace physx
{
namespace
{
struct Vec
{
    double x = 0.0, y = 0.0, z = 0.0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const { return std::sqrt(Dot(*this)); }
};

Vec FromPx(const PxVec3& v)
{
    return {v.x, v.y, v.z};
}
PxVec3 ToPx(const Vec& v)
{
    return PxVec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}
Vec FromExtended(const PxExtendedVec3& v)
{
    return {v.x, v.y, v.z};
}

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The kit's capsules lie along their local X axis; a quarter turn about Z stands them up.
constexpr PxQuat kUpright(0.0f, 0.0f, 0.70710678f, 0.70710678f);
// The most slide iterations of one side pass: each meets one more plane.
constexpr int kMaxSlideIterations = 8;
// Backing off along a grazing direction is bounded so a glancing hit does not undo the motion.
constexpr double kMinBackOffCosine = 0.25;
constexpr double kContactSlack = 1e-3;
constexpr double kProbeHeight = 0.01;

// The move's query filter: the controller's own actor never, other controllers through the
// controller filter, trigger shapes never, and the rest as the caller's filter says.
class MoveFilter final : public PxQueryFilterCallback
{
public:
    MoveFilter(PxController& self, const PxControllerFilters& filters) : m_Self(self), m_Filters(filters) {}

    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& queryFlags) override
    {
        if (actor == m_Self.getActor())
            return PxQueryHitType::eNONE;
        if (shape == nullptr || (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
            return PxQueryHitType::eNONE;
        if (PxController* other = m_Self.getManager()->controllerOfActor(actor))
        {
            if (m_Filters.mCCTFilterCallback != nullptr && !m_Filters.mCCTFilterCallback->filter(m_Self, *other))
                return PxQueryHitType::eNONE;
            return PxQueryHitType::eBLOCK;
        }
        if ((m_Filters.mFilterFlags & PxQueryFlag::ePREFILTER) == 0 || m_Filters.mFilterCallback == nullptr)
            return PxQueryHitType::eBLOCK;
        // A touch would not stop the character: only blocks count.
        return m_Filters.mFilterCallback->preFilter(filterData, shape, actor, queryFlags) == PxQueryHitType::eBLOCK
                   ? PxQueryHitType::eBLOCK
                   : PxQueryHitType::eNONE;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    PxController& m_Self;
    const PxControllerFilters& m_Filters;
};

struct Contact
{
    double travel = 0.0; // how far the capsule may go before it keeps only its skin
    Vec normal;
    Vec point;
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 face = 0xFFFFFFFFu;
};

// One move's state: the position in doubles, the flags and the shapes already reported.
struct MoveRun
{
    PxController& controller;
    PxReal radius, halfHeight, skin;
    const PxControllerFilters& filters;
    MoveFilter filter;
    Vec position;
    PxControllerCollisionFlags flags = 0;
    std::vector<const void*> reported;

    MoveRun(PxController& self, PxReal r, PxReal h, const PxControllerFilters& moveFilters)
        : controller(self), radius(r), halfHeight(h * 0.5f), skin(self.getContactOffset()), filters(moveFilters),
          filter(self, moveFilters), position(FromExtended(self.getPosition()))
    {
    }

    // The move's filter data, always asking the move filter (it keeps the character's own actor out).
    PxQueryFilterData QueryData() const
    {
        PxQueryFilterData data(static_cast<PxU16>(filters.mFilterFlags | PxQueryFlag::ePREFILTER));
        if (filters.mFilterData != nullptr)
            data.data = *filters.mFilterData;
        return data;
    }

    // The first contact along the unit direction within the length, the skin kept.
    bool Sweep(const Vec& dir, double length, Contact& contact)
    {
        const PxQueryFilterData data = QueryData();
        PxSweepBuffer buffer;
        const PxTransform pose(ToPx(position), kUpright);
        const double reach = length + 2.0 * skin + kContactSlack;
        if (!controller.getScene()->sweep(
                PxCapsuleGeometry(radius, halfHeight), pose, ToPx(dir), static_cast<PxReal>(reach), buffer,
                PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, data, &filter) ||
            !buffer.hasBlock)
            return false;
        const PxSweepHit& hit = buffer.block;
        Vec normal = FromPx(hit.normal);
        const double normalLength = normal.Length();
        normal = normalLength > 1e-9 ? normal * (1.0 / normalLength) : dir * -1.0;
        const double cosine = std::max(std::abs(dir.Dot(normal)), kMinBackOffCosine);
        const double backOff = skin / cosine;
        if (hit.distance > length + backOff + kContactSlack)
            return false;
        contact.travel = std::clamp(static_cast<double>(hit.distance) - backOff, 0.0, length);
        contact.normal = normal;
        contact.point = (hit.flags & PxHitFlag::ePOSITION) != 0 ? FromPx(hit.position)
                                                                : position + dir * contact.travel - normal * radius;
        contact.shape = hit.shape;
        contact.actor = hit.actor;
        contact.face = hit.faceIndex;
        return true;
    }

    // The normal of the surface under a contact: a capsule resting on an edge meets it with a
    // slanted normal, but whether it may stand there is the faces' matter, found by short rays
    // straight down just either side of the contact. The edge of a step the capsule is climbing
    // lies ahead of its axis, with the step's top beyond the contact and nothing near below it on
    // the near side; the edge it stands back from lies behind, with its top on the near side. The
    // more walkable of the two faces met decides; a slope is steep on both sides.
    Vec SurfaceNormal(const Contact& contact)
    {
        Vec inward{position.x - contact.point.x, 0.0, position.z - contact.point.z};
        const double length = inward.Length();
        inward = length > 1e-9 ? inward * (std::min(1e-3, length) / length) : Vec{};
        const PxQueryFilterData data = QueryData();
        bool found = false;
        Vec best = contact.normal;
        for (const double side : {1.0, -1.0})
        {
            const Vec origin = contact.point + inward * side + Vec{0.0, kProbeHeight, 0.0};
            PxRaycastBuffer buffer;
            if (!controller.getScene()->raycast(
                    ToPx(origin), PxVec3(0.0f, -1.0f, 0.0f), static_cast<PxReal>(2.0 * kProbeHeight), buffer,
                    PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, data, &filter) ||
                !buffer.hasBlock)
                continue;
            const Vec normal = FromPx(buffer.block.normal);
            if (!found || normal.y > best.y)
                best = normal;
            found = true;
        }
        return best;
    }

    void Report(const Contact& contact, const Vec& dir, double length)
    {
        PxUserControllerHitReport* report = controller.getReportCallback();
        const void* key = contact.shape;
        if (report == nullptr || std::find(reported.begin(), reported.end(), key) != reported.end())
            return;
        reported.push_back(key);
        PxControllerHit base;
        base.controller = &controller;
        base.worldPos = PxExtendedVec3(contact.point.x, contact.point.y, contact.point.z);
        base.worldNormal = ToPx(contact.normal);
        base.dir = ToPx(dir);
        base.length = static_cast<PxReal>(length);
        if (PxController* other = controller.getManager()->controllerOfActor(contact.actor))
        {
            PxControllersHit hit;
            static_cast<PxControllerHit&>(hit) = base;
            hit.other = other;
            report->onControllerHit(hit);
            return;
        }
        PxControllerShapeHit hit;
        static_cast<PxControllerHit&>(hit) = base;
        hit.shape = contact.shape;
        hit.actor = contact.actor;
        hit.triangleIndex = contact.face;
        report->onShapeHit(hit);
    }

    double Down(double amount, Contact& ground, bool& touched)
    {
        const Vec dir{0.0, -1.0, 0.0};
        touched = Sweep(dir, amount, ground);
        const double travel = touched ? ground.travel : amount;
        position = position + dir * travel;
        if (touched)
            Report(ground, dir, amount);
        return travel;
    }

    void Side(const Vec& motion, double minDistance)
    {
        const double slopeCosine = controller.getSlopeLimit();
        Vec remaining = motion;
        for (int i = 0; i < kMaxSlideIterations; ++i)
        {
            const double length = remaining.Length();
            if (length < std::max(minDistance, 1e-7))
                return;
            const Vec dir = remaining * (1.0 / length);
            Contact contact;
            if (!Sweep(dir, length, contact))
            {
                position = position + remaining;
                return;
            }
            position = position + dir * contact.travel;
            Report(contact, dir, length);
            Vec normal = contact.normal;
            if (normal.y < -1e-3)
                flags |= PxControllerCollisionFlag::eCOLLISION_UP;
            if (normal.y < slopeCosine)
            {
                flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
                // Too steep to walk: met as an upright wall, so sliding never climbs it.
                if (normal.y > 0.0)
                {
                    normal.y = 0.0;
                    const double horizontal = normal.Length();
                    if (horizontal < 1e-6)
                        return;
                    normal = normal * (1.0 / horizontal);
                }
            }
            Vec rest = remaining - dir * contact.travel;
            rest = rest - normal * rest.Dot(normal);
            // Sliding back against the wanted motion only makes the character jitter.
            if (rest.Dot(motion) <= 0.0)
                return;
            remaining = rest;
        }
    }
};
} // namespace

bool PxCapsuleControllerDesc::isValid() const
{
    const auto finite = [](float v) { return std::isfinite(v); };
    if (type != PxControllerShapeType::eCAPSULE && type != PxControllerShapeType::eBOX)
        return false;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    if (!finite(scaleCoeff) || !finite(volumeGrowth) || !finite(density) || !finite(slopeLimit) ||
        !finite(stepOffset) || !finite(contactOffset) || !finite(radius) || !finite(height))
        return false;
    return scaleCoeff >= 0.0f && volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f && stepOffset >= 0.0f &&
           contactOffset > 0.0f && material != nullptr && radius > 0.0f && height > 0.0f &&
           stepOffset <= height + radius * 2.0f;
}

PxController::PxController(PxControllerManager& manager, const PxCapsuleControllerDesc& desc, PxRigidDynamic& actor)
    : m_Manager(&manager), m_Actor(&actor), m_Position(desc.position), m_Radius(desc.radius), m_Height(desc.height),
      m_StepOffset(desc.stepOffset), m_ContactOffset(desc.contactOffset), m_SlopeLimit(desc.slopeLimit),
      m_NonWalkableMode(desc.nonWalkableMode), m_ClimbingMode(desc.climbingMode), m_Report(desc.reportCallback),
      m_UserData(desc.userData)
{
}

PxController::~PxController() = default;

PxScene* PxController::getScene() const
{
    return &m_Manager->getScene();
}

PxExtendedVec3 PxController::getFootPosition() const
{
    return PxExtendedVec3(m_Position.x, m_Position.y - (m_Height * 0.5 + m_Radius + m_ContactOffset), m_Position.z);
}

void PxController::PlaceActor()
{
    m_Actor->setGlobalPose(PxTransform(
        PxVec3(static_cast<float>(m_Position.x), static_cast<float>(m_Position.y), static_cast<float>(m_Position.z))));
}

void PxController::ResizeShape()
{
    PxShape* shape = nullptr;
    if (m_Actor->getShapes(&shape, 1) == 1)
        shape->setGeometry(PxCapsuleGeometry(m_Radius, m_Height * 0.5f));
}

bool PxController::setPosition(const PxExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    m_Position = position;
    PlaceActor();
    return true;
}

void PxController::setStepOffset(PxReal offset)
{
    if (std::isfinite(offset) && offset >= 0.0f)
        m_StepOffset = offset;
}

void PxController::setContactOffset(PxReal offset)
{
    if (!std::isfinite(offset) || offset <= 0.0f)
        return;
    m_ContactOffset = offset;
    PxShape* shape = nullptr;
    if (m_Actor->getShapes(&shape, 1) == 1)
        shape->setContactOffset(offset);
}

PxControllerCollisionFlags PxController::move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime,
                                              const PxControllerFilters& filters, const PxObstacleContext*)
{
    if (!Finite(disp) || !std::isfinite(minDist) || !std::isfinite(elapsedTime))
        return 0;
    const Vec motion = FromPx(disp);
    const Vec side{motion.x, 0.0, motion.z};
    const double minDistance = std::max(0.0, static_cast<double>(minDist));
    const Vec start = FromExtended(m_Position);
    // Stepping only helps a move that goes somewhere sideways.
    double step = side.Length() >= std::max(minDistance, 1e-7) ? m_StepOffset : 0.0;
    MoveRun run(*this, m_Radius, m_Height, filters);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        run.position = start;
        run.flags = 0;
        const double upWanted = std::max(motion.y, 0.0);
        Contact ceiling;
        double up = 0.0;
        if (upWanted + step > 0.0)
        {
            const Vec dir{0.0, 1.0, 0.0};
            if (run.Sweep(dir, upWanted + step, ceiling))
            {
                up = ceiling.travel;
                if (upWanted > 0.0)
                {
                    run.flags |= PxControllerCollisionFlag::eCOLLISION_UP;
                    run.Report(ceiling, dir, upWanted);
                }
            }
            else
                up = upWanted + step;
            run.position = run.position + dir * up;
        }
        run.Side(side, minDistance);
        Contact ground;
        bool touched = false;
        run.Down(std::max(0.0, up - motion.y), ground, touched);
        if (touched)
        {
            run.flags |= PxControllerCollisionFlag::eCOLLISION_DOWN;
            // A step that lands on a slope too steep to walk is not taken: the move goes again
            // without it, so the slope stays a wall.
            const bool steep = run.SurfaceNormal(ground).y < m_SlopeLimit;
            if (steep && step > 0.0 && run.position.y > start.y + motion.y + kContactSlack &&
                m_NonWalkableMode == PxControllerNonWalkableMode::ePREVENT_CLIMBING && attempt == 0)
            {
                step = 0.0;
                continue;
            }
        }
        break;
    }
    m_Position = PxExtendedVec3(run.position.x, run.position.y, run.position.z);
    PlaceActor();
    return run.flags;
}

bool PxCapsuleController::setRadius(PxReal radius)
{
    if (!std::isfinite(radius) || radius <= 0.0f)
        return false;
    m_Radius = radius;
    ResizeShape();
    return true;
}

bool PxCapsuleController::setHeight(PxReal height)
{
    if (!std::isfinite(height) || height <= 0.0f)
        return false;
    m_Height = height;
    ResizeShape();
    return true;
}

void PxController::release()
{
    m_Manager->Forget(*this);
    m_Actor->release();
    kit::Delete(static_cast<PxCapsuleController*>(this));
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    return new (kit::Allocate(sizeof(PxControllerManager), "PxControllerManager")) PxControllerManager(scene);
}

PxControllerManager::~PxControllerManager() = default;

PxController* PxControllerManager::createController(const PxCapsuleControllerDesc& desc)
{
    PxPhysics* physics = PxGetPhysics();
    if (!desc.isValid() || desc.type != PxControllerShapeType::eCAPSULE || physics == nullptr)
        return nullptr;
    const PxVec3 at(static_cast<float>(desc.position.x), static_cast<float>(desc.position.y),
                    static_cast<float>(desc.position.z));
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(at));
    if (actor == nullptr)
        return nullptr;
    actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxShape* shape = actor->createShape(PxCapsuleGeometry(desc.radius, desc.height * 0.5f), *desc.material);
    if (shape == nullptr)
    {
        actor->release();
        return nullptr;
    }
    shape->setLocalPose(PxTransform(PxVec3(), kUpright));
    shape->setContactOffset(desc.contactOffset);
    m_Scene->addActor(*actor);
    auto* controller = new (kit::Allocate(sizeof(PxCapsuleController), "PxCapsuleController"))
        PxCapsuleController(*this, desc, *actor);
    m_Controllers.push_back(controller);
    return controller;
}

PxController* PxControllerManager::getController(PxU32 index) const
{
    return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
}

PxController* PxControllerManager::controllerOfActor(const PxRigidActor* actor) const
{
    if (actor == nullptr)
        return nullptr;
    for (PxController* controller : m_Controllers)
        if (controller->getActor() == actor)
            return controller;
    return nullptr;
}

void PxControllerManager::Forget(PxController& controller)
{
    m_Controllers.erase(std::remove(m_Controllers.begin(), m_Controllers.end(), &controller), m_Controllers.end());
}

void PxControllerManager::release()
{
    while (!m_Controllers.empty())
        m_Controllers.back()->release();
    kit::Delete(this);
}
} // namespace physx
