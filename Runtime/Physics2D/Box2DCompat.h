#pragma once
// Box2DCompat: the one file pair that knows how the host's Box2D (2.4) differs from the Box2D
// the 2D physics is written for. Every body, fixture and joint mutator of the module goes
// through here: Box2D's asserts are compiled in and abort the process, so a call made while
// the world is locked inside its step is refused here with an error instead.
#include <cstdint>

class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;
class b2World;
struct b2BodyDef;
struct b2JointDef;

// The solver's tuning values, with the start values they hold before the settings apply.
// Box2D 2.4 compiles most of them into its library: only polygonRadius (the skin given to
// polygon and edge shapes at creation) and velocityThreshold (each fixture's restitution
// threshold at creation) reach it. The others are stored and answered, but the solver keeps
// its compiled constants (maximum translation 2 per step: about 100 units/s at 50 Hz).
struct Box2DTuning
{
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 0.13962634f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 10000.0f;
    float maxRotation = 157.07964f;
    float maxRotationSquared = 24674.012f;
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 0.034906585f;
    float polygonRadius = 0.01f;
};
extern Box2DTuning g_Box2DTuning;

namespace Box2DCompat
{
// The per-step translation cap compiled into the library (pinned by a test so that a Box2D
// that reads the tuning value shows up).
float CompiledMaxTranslation();

// 2.3's user-data pointers over 2.4's user-data records.
void* GetUserData(const b2Body& body);
void SetUserData(b2BodyDef& def, void* owner);
void* GetUserData(const b2Joint& joint);
void* GetUserData(const b2Fixture& fixture);

// Mutators: each refuses (error log, nothing changed, null or false answered) while the world
// is locked.
b2Body* CreateBody(b2World& world, const b2BodyDef& def);
bool DestroyBody(b2World& world, b2Body* body);
b2Joint* CreateJoint(b2World& world, const b2JointDef& def);
bool DestroyJoint(b2World& world, b2Joint* joint);
// 0 static, 1 kinematic, 2 dynamic.
bool SetType(b2Body& body, int type);
// 2.3's SetActive is 2.4's SetEnabled.
bool SetActive(b2Body& body, bool active);
bool IsActive(const b2Body& body);
bool SetTransform(b2Body& body, float x, float y, float angle);
bool SetFixedRotation(b2Body& body, bool fixedRotation);
// Mass, local centre and inertia about the centre of mass (converted to the origin inertia
// 2.4's SetMassData takes). A body with fixed rotation gets none.
bool SetMassData(b2Body& body, float mass, float centerX, float centerY, float inertiaAboutCenter);
bool Refilter(b2Fixture& fixture);

// b2World::Step, then the extra pass over sensor contacts: every enabled contact with a sensor
// fixture and an awake non-static body is updated again, so sensor begin and end events
// reflect the positions at the end of this step. On the 2D physics' own world a second pass
// follows: 2.4 makes no contact between a kinematic body and a static or kinematic one, so the
// overlaps of such pairs where one fixture is a sensor are found here and reported to the
// contact listener's record functions as they begin and end.
void Step(b2World& world, float dt, int velocityIterations, int positionIterations);
// A fixture about to be destroyed ends its kinematic sensor overlaps (reported, as Box2D ends
// the contacts of a fixture it destroys, unless report is false).
void ForgetFixture(b2Fixture* fixture, bool report);
// The world is going: its kinematic sensor overlaps are dropped without a report.
void ForgetAllFixtures();
// The joint limit state of the library the 2D physics is written for, which 2.4 dropped:
// 0 inactive, 1 at the lower limit, 2 at the upper, 3 limits closer than twice the slop.
int LimitState(bool enabled, float value, float lower, float upper, float slop);
// A spring given as frequency (hertz) and damping ratio, as 2.4's stiffness and damping for
// the two bodies' current masses.
void LinearSpring(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness,
                  float& damping);
void AngularSpring(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness,
                   float& damping);
// 2.4 folds 2.3's distance and rope joints into one: a rigid link holds its length (frequency
// 0), a rope (rope true) lets the distance run from nothing up to the length, and a spring of
// the given frequency and damping ratio pulls towards the length without limits.
void ConfigureDistanceJoint(b2Joint& joint, float length, bool rope, float frequency, float dampingRatio);
// Consumes the broad phase's pending proxy moves without creating contacts.
void FlushPendingContacts(b2World& world);

// The effector-disable mark: one more contact flag (0x40, beside 2.4's own 0x01 to 0x20) that
// keeps a contact disabled while it touches. 2.4 enables every contact again at each update, so
// the contact listener disables a marked contact again in its pre-solve; it clears the mark
// when the contact ends. Disabling for an effector clears the enabled flag and sets the mark.
bool HasEffectorDisable(const b2Contact& contact);
void DisableContactForEffector(b2Contact& contact);
void ClearEffectorDisable(b2Contact& contact);
// Destroys a contact through the world's contact manager (which reports a touching contact's
// end to the listener); refused while the world is locked.
bool DestroyContact(b2World& world, b2Contact* contact);
} // namespace Box2DCompat
