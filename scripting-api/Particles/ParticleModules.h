#pragma once
// The module structs of a particle system (script side). Each holds nothing but its system and
// forwards every property to the module's internal call, "OrvaneEngine.ParticleSystem/<Module>::
// <Call>", which takes that system first. Copies address the same system. Getters of a null or
// destroyed system answer defaults and raise nothing; setters then do nothing; the collision
// planes and the sub-emitters raise the null-reference exception instead.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/MeshRendererRef.h"
#include "scripting-api/Particles/MinMaxValues.h"
#include "scripting-api/Particles/ParticleSystem.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>

namespace OrvaneEngine
{
// What every module struct shares: its system, its name, `enabled` and the calls by name.
class ParticleSystem::ModuleFace
{
public:
    ParticleSystem particleSystem;

    bool get_enabled() const;
    void set_enabled(bool value) const;

protected:
    using Ptr = ScriptingObjectPtr;
    ModuleFace(const ParticleSystem& system, const char* module) : particleSystem(system), m_Module(module) {}

    Ptr System() const { return particleSystem.GetWrapper(); }
    // The module's internal call of that name and type; a missing one raises.
    template<class Type>
    Type* Call(const char* member) const
    {
        return CallOf<Type>(m_Module, member);
    }
    template<class Type>
    static Type* CallOf(const char* module, const char* member);
    static void RaiseUnbound(const std::string& name);

    int GetInt(const char* member) const;
    void SetInt(const char* member, int value) const;
    int GetSpace(const char* member) const;
    void SetSpace(const char* member, int value) const;
    MinMaxCurve GetCurve(const char* member) const;
    void SetCurve(const char* member, const MinMaxCurve& value) const;
    MinMaxGradient GetGradient(const char* member) const;
    void SetGradient(const char* member, const MinMaxGradient& value) const;
    ParticleSystem SubEmitter(const char* member, int index) const;
    void SetSubEmitter(const char* member, int index, const ParticleSystem& value) const;
    static void SetRangeOf(const char* module, const ParticleSystem& system, const Vector2& value);
    static Vector2 GetRangeOf(const char* module, const ParticleSystem& system);

private:
    // The module type's name, the same string literal for every struct of that type.
    const char* m_Module;
};

class ParticleSystem::EmissionModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "EmissionModule";
    explicit EmissionModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_rate() const;
    void set_rate(const MinMaxCurve& value) const;
    int get_type() const;
    void set_type(int value) const;
    int get_burstCount() const;
    // A null array raises the null-reference exception before the call.
    void SetBursts(MonoArray* bursts) const;
    // size negative or past the array takes the whole array; at most four are kept.
    void SetBursts(MonoArray* bursts, int size) const;
    // The number copied: min(array length, burstCount).
    int GetBursts(MonoArray* bursts) const;
};

class ParticleSystem::ShapeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "ShapeModule";
    explicit ShapeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    int get_shapeType() const;
    void set_shapeType(int value) const;
    bool get_randomDirection() const;
    void set_randomDirection(bool value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_angle() const;
    void set_angle(float value) const;
    float get_length() const;
    void set_length(float value) const;
    float get_normalOffset() const;
    void set_normalOffset(float value) const;
    float get_arc() const;
    void set_arc(float value) const;
    Vector3 get_box() const { return GetBox(particleSystem); }
    void set_box(const Vector3& value) const { SetBox(particleSystem, value); }
    int get_meshShapeType() const;
    void set_meshShapeType(int value) const;
    Mesh get_mesh() const;
    void set_mesh(const Mesh& value) const;
    MeshRendererRef get_meshRenderer() const;
    void set_meshRenderer(const MeshRendererRef& value) const;
    SkinnedMeshRendererRef get_skinnedMeshRenderer() const;
    void set_skinnedMeshRenderer(const SkinnedMeshRendererRef& value) const;
    bool get_useMeshMaterialIndex() const;
    void set_useMeshMaterialIndex(bool value) const;
    int get_meshMaterialIndex() const;
    void set_meshMaterialIndex(int value) const;
    bool get_useMeshColors() const;
    void set_useMeshColors(bool value) const;
    static void SetBox(const ParticleSystem& system, const Vector3& value);
    static Vector3 GetBox(const ParticleSystem& system);
};

class ParticleSystem::VelocityOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "VelocityOverLifetimeModule";
    explicit VelocityOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_x() const;
    void set_x(const MinMaxCurve& value) const;
    MinMaxCurve get_y() const;
    void set_y(const MinMaxCurve& value) const;
    MinMaxCurve get_z() const;
    void set_z(const MinMaxCurve& value) const;
    // 1 (world) when the module works in world space, else 0; only 1 selects world space.
    int get_space() const;
    void set_space(int value) const;
};

class ParticleSystem::LimitVelocityOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "LimitVelocityOverLifetimeModule";
    explicit LimitVelocityOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_limitX() const;
    void set_limitX(const MinMaxCurve& value) const;
    MinMaxCurve get_limitY() const;
    void set_limitY(const MinMaxCurve& value) const;
    MinMaxCurve get_limitZ() const;
    void set_limitZ(const MinMaxCurve& value) const;
    MinMaxCurve get_limit() const;
    void set_limit(const MinMaxCurve& value) const;
    float get_dampen() const;
    void set_dampen(float value) const;
    bool get_separateAxes() const;
    void set_separateAxes(bool value) const;
    // 1 (world) when the module works in world space, else 0; only 1 selects world space.
    int get_space() const;
    void set_space(int value) const;
};

class ParticleSystem::InheritVelocityModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "InheritVelocityModule";
    explicit InheritVelocityModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    int get_mode() const;
    void set_mode(int value) const;
    MinMaxCurve get_curve() const;
    void set_curve(const MinMaxCurve& value) const;
};

class ParticleSystem::ForceOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "ForceOverLifetimeModule";
    explicit ForceOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_x() const;
    void set_x(const MinMaxCurve& value) const;
    MinMaxCurve get_y() const;
    void set_y(const MinMaxCurve& value) const;
    MinMaxCurve get_z() const;
    void set_z(const MinMaxCurve& value) const;
    // 1 (world) when the module works in world space, else 0; only 1 selects world space.
    int get_space() const;
    void set_space(int value) const;
    bool get_randomized() const;
    void set_randomized(bool value) const;
};

class ParticleSystem::ColorOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "ColorOverLifetimeModule";
    explicit ColorOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxGradient get_color() const;
    void set_color(const MinMaxGradient& value) const;
};

class ParticleSystem::ColorBySpeedModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "ColorBySpeedModule";
    explicit ColorBySpeedModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxGradient get_color() const;
    void set_color(const MinMaxGradient& value) const;
    Vector2 get_range() const { return GetRange(particleSystem); }
    void set_range(const Vector2& value) const { SetRange(particleSystem, value); }
    static void SetRange(const ParticleSystem& system, const Vector2& value);
    static Vector2 GetRange(const ParticleSystem& system);
};

class ParticleSystem::SizeOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "SizeOverLifetimeModule";
    explicit SizeOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_size() const;
    void set_size(const MinMaxCurve& value) const;
};

class ParticleSystem::SizeBySpeedModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "SizeBySpeedModule";
    explicit SizeBySpeedModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_size() const;
    void set_size(const MinMaxCurve& value) const;
    Vector2 get_range() const { return GetRange(particleSystem); }
    void set_range(const Vector2& value) const { SetRange(particleSystem, value); }
    static void SetRange(const ParticleSystem& system, const Vector2& value);
    static Vector2 GetRange(const ParticleSystem& system);
};

class ParticleSystem::RotationOverLifetimeModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "RotationOverLifetimeModule";
    explicit RotationOverLifetimeModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_x() const;
    void set_x(const MinMaxCurve& value) const;
    MinMaxCurve get_y() const;
    void set_y(const MinMaxCurve& value) const;
    MinMaxCurve get_z() const;
    void set_z(const MinMaxCurve& value) const;
    bool get_separateAxes() const;
    void set_separateAxes(bool value) const;
};

class ParticleSystem::RotationBySpeedModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "RotationBySpeedModule";
    explicit RotationBySpeedModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    MinMaxCurve get_x() const;
    void set_x(const MinMaxCurve& value) const;
    MinMaxCurve get_y() const;
    void set_y(const MinMaxCurve& value) const;
    MinMaxCurve get_z() const;
    void set_z(const MinMaxCurve& value) const;
    bool get_separateAxes() const;
    void set_separateAxes(bool value) const;
    Vector2 get_range() const { return GetRange(particleSystem); }
    void set_range(const Vector2& value) const { SetRange(particleSystem, value); }
    static void SetRange(const ParticleSystem& system, const Vector2& value);
    static Vector2 GetRange(const ParticleSystem& system);
};

class ParticleSystem::ExternalForcesModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "ExternalForcesModule";
    explicit ExternalForcesModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    float get_multiplier() const;
    void set_multiplier(float value) const;
};

class ParticleSystem::CollisionModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "CollisionModule";
    explicit CollisionModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    int get_type() const;
    void set_type(int value) const;
    int get_mode() const;
    void set_mode(int value) const;
    MinMaxCurve get_dampen() const;
    void set_dampen(const MinMaxCurve& value) const;
    MinMaxCurve get_bounce() const;
    void set_bounce(const MinMaxCurve& value) const;
    MinMaxCurve get_lifetimeLoss() const;
    void set_lifetimeLoss(const MinMaxCurve& value) const;
    float get_minKillSpeed() const;
    void set_minKillSpeed(float value) const;
    int get_collidesWith() const;
    void set_collidesWith(int value) const;
    bool get_enableDynamicColliders() const;
    void set_enableDynamicColliders(bool value) const;
    bool get_enableInteriorCollisions() const;
    void set_enableInteriorCollisions(bool value) const;
    int get_maxCollisionShapes() const;
    void set_maxCollisionShapes(int value) const;
    int get_quality() const;
    void set_quality(int value) const;
    float get_voxelSize() const;
    void set_voxelSize(float value) const;
    float get_radiusScale() const;
    void set_radiusScale(float value) const;
    bool get_sendCollisionMessages() const;
    void set_sendCollisionMessages(bool value) const;
    // index clamped to 0..5; a null or destroyed system raises.
    void SetPlane(int index, const TransformRef& transform) const;
    TransformRef GetPlane(int index) const;
    // Always 6.
    int get_maxPlaneCount() const;
};

class ParticleSystem::SubEmittersModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "SubEmittersModule";
    explicit SubEmittersModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    ParticleSystem get_birth0() const;
    void set_birth0(const ParticleSystem& value) const;
    ParticleSystem get_birth1() const;
    void set_birth1(const ParticleSystem& value) const;
    ParticleSystem get_collision0() const;
    void set_collision0(const ParticleSystem& value) const;
    ParticleSystem get_collision1() const;
    void set_collision1(const ParticleSystem& value) const;
    ParticleSystem get_death0() const;
    void set_death0(const ParticleSystem& value) const;
    ParticleSystem get_death1() const;
    void set_death1(const ParticleSystem& value) const;
};

class ParticleSystem::TextureSheetAnimationModule : public ParticleSystem::ModuleFace
{
public:
    static constexpr const char* kName = "TextureSheetAnimationModule";
    explicit TextureSheetAnimationModule(const ParticleSystem& system) : ModuleFace(system, kName) {}
    int get_numTilesX() const;
    void set_numTilesX(int value) const;
    int get_numTilesY() const;
    void set_numTilesY(int value) const;
    int get_animation() const;
    void set_animation(int value) const;
    bool get_useRandomRow() const;
    void set_useRandomRow(bool value) const;
    MinMaxCurve get_frameOverTime() const;
    void set_frameOverTime(const MinMaxCurve& value) const;
    int get_cycleCount() const;
    void set_cycleCount(int value) const;
    int get_rowIndex() const;
    void set_rowIndex(int value) const;
};
} // namespace OrvaneEngine
