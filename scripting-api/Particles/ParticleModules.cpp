#include "scripting-api/Particles/ParticleModules.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <string>

namespace OrvaneEngine
{
template<class Type>
Type* ParticleSystem::ModuleFace::CallOf(const char* module, const char* member)
{
    const std::string name = std::string("OrvaneEngine.ParticleSystem/") + module + "::" + member;
    Type* call = LookupInternalCall<Type>(name.c_str());
    if (call == nullptr)
        RaiseUnbound(name);
    return call;
}

void ParticleSystem::ModuleFace::RaiseUnbound(const std::string& name)
{
    Scripting::RaiseMonoException("The particle module call %s is not bound", name.c_str());
}

bool ParticleSystem::ModuleFace::get_enabled() const
{
    return Call<bool(Ptr)>("GetEnabled")(System());
}

void ParticleSystem::ModuleFace::set_enabled(bool value) const
{
    Call<void(Ptr, bool)>("SetEnabled")(System(), value);
}

int ParticleSystem::ModuleFace::GetInt(const char* member) const
{
    return Call<int(Ptr)>(member)(System());
}

void ParticleSystem::ModuleFace::SetInt(const char* member, int value) const
{
    Call<void(Ptr, int)>(member)(System(), value);
}

int ParticleSystem::ModuleFace::GetSpace(const char* member) const
{
    return Call<bool(Ptr)>(member)(System()) ? 1 : 0;
}

void ParticleSystem::ModuleFace::SetSpace(const char* member, int value) const
{
    Call<void(Ptr, bool)>(member)(System(), value == 1);
}

// The getter starts from an all-zero record and returns what the call leaves in it.
MinMaxCurve ParticleSystem::ModuleFace::GetCurve(const char* member) const
{
    MonoMinMaxCurve native;
    native.curveScalar = 0.0f;
    Call<void(Ptr, MonoMinMaxCurve*)>(member)(System(), &native);
    return MinMaxCurve::FromNative(native);
}

void ParticleSystem::ModuleFace::SetCurve(const char* member, const MinMaxCurve& value) const
{
    MonoMinMaxCurve native = value.ToNative();
    Call<void(Ptr, MonoMinMaxCurve*)>(member)(System(), &native);
}

MinMaxGradient ParticleSystem::ModuleFace::GetGradient(const char* member) const
{
    MonoMinMaxGradient native;
    Call<void(Ptr, MonoMinMaxGradient*)>(member)(System(), &native);
    return MinMaxGradient::FromNative(native);
}

void ParticleSystem::ModuleFace::SetGradient(const char* member, const MinMaxGradient& value) const
{
    MonoMinMaxGradient native = value.ToNative();
    Call<void(Ptr, MonoMinMaxGradient*)>(member)(System(), &native);
}

ParticleSystem ParticleSystem::ModuleFace::SubEmitter(const char* member, int index) const
{
    return ParticleSystem(static_cast<Object*>(Call<Ptr(Ptr, int)>(member)(System(), index)));
}

void ParticleSystem::ModuleFace::SetSubEmitter(const char* member, int index, const ParticleSystem& value) const
{
    Call<void(Ptr, int, Ptr)>(member)(System(), index, value.GetWrapper());
}

void ParticleSystem::ModuleFace::SetRangeOf(const char* module, const ParticleSystem& system, const Vector2& value)
{
    const Vector2f range(value.x, value.y);
    CallOf<void(Ptr, const Vector2f*)>(module, "INTERNAL_CALL_SetRange")(system.GetWrapper(), &range);
}

Vector2 ParticleSystem::ModuleFace::GetRangeOf(const char* module, const ParticleSystem& system)
{
    Vector2f range(0.0f, 0.0f);
    CallOf<void(Ptr, Vector2f*)>(module, "INTERNAL_CALL_GetRange")(system.GetWrapper(), &range);
    return Vector2(range.x, range.y);
}

// ---- the modules' own members ----
int ParticleSystem::EmissionModule::get_burstCount() const
{
    return Call<int(Ptr)>("GetBurstCount")(System());
}

void ParticleSystem::EmissionModule::SetBursts(MonoArray* bursts) const
{
    if (bursts == nullptr)
        Scripting::RaiseNullException("bursts");
    SetBursts(bursts, static_cast<int>(bursts->length));
}

void ParticleSystem::EmissionModule::SetBursts(MonoArray* bursts, int size) const
{
    Call<void(Ptr, MonoArray*, int)>("SetBursts")(System(), bursts, size);
}

int ParticleSystem::EmissionModule::GetBursts(MonoArray* bursts) const
{
    return Call<int(Ptr, MonoArray*)>("GetBursts")(System(), bursts);
}

void ParticleSystem::ShapeModule::SetBox(const ParticleSystem& system, const Vector3& value)
{
    const Vector3f box(value.x, value.y, value.z);
    CallOf<void(Ptr, const Vector3f*)>(kName, "INTERNAL_CALL_SetBox")(system.GetWrapper(), &box);
}

Vector3 ParticleSystem::ShapeModule::GetBox(const ParticleSystem& system)
{
    Vector3f box(0.0f, 0.0f, 0.0f);
    CallOf<void(Ptr, Vector3f*)>(kName, "INTERNAL_CALL_GetBox")(system.GetWrapper(), &box);
    return Vector3(box.x, box.y, box.z);
}

void ParticleSystem::CollisionModule::SetPlane(int index, const TransformRef& transform) const
{
    Call<void(Ptr, int, Ptr)>("SetPlane")(System(), index, transform.GetWrapper());
}

TransformRef ParticleSystem::CollisionModule::GetPlane(int index) const
{
    return TransformRef(static_cast<Object*>(Call<Ptr(Ptr, int)>("GetPlane")(System(), index)));
}

int ParticleSystem::CollisionModule::get_maxPlaneCount() const
{
    return Call<int(Ptr)>("GetMaxPlaneCount")(System());
}

#define ORVANE_PS_RANGE(Module)                                                                                        \
    void ParticleSystem::Module::SetRange(const ParticleSystem& system, const Vector2& value)                         \
    {                                                                                                                  \
        SetRangeOf(kName, system, value);                                                                              \
    }                                                                                                                  \
    Vector2 ParticleSystem::Module::GetRange(const ParticleSystem& system)                                             \
    {                                                                                                                  \
        return GetRangeOf(kName, system);                                                                              \
    }
ORVANE_PS_RANGE(ColorBySpeedModule)
ORVANE_PS_RANGE(SizeBySpeedModule)
ORVANE_PS_RANGE(RotationBySpeedModule)
#undef ORVANE_PS_RANGE

// ---- the settings, each a pair of calls ----
MinMaxCurve ParticleSystem::EmissionModule::get_rate() const
{
    return GetCurve("GetRate");
}
void ParticleSystem::EmissionModule::set_rate(const MinMaxCurve& value) const
{
    SetCurve("SetRate", value);
}
int ParticleSystem::EmissionModule::get_type() const
{
    return GetInt("GetType");
}
void ParticleSystem::EmissionModule::set_type(int value) const
{
    SetInt("SetType", value);
}

int ParticleSystem::ShapeModule::get_shapeType() const
{
    return GetInt("GetShapeType");
}
void ParticleSystem::ShapeModule::set_shapeType(int value) const
{
    SetInt("SetShapeType", value);
}
bool ParticleSystem::ShapeModule::get_randomDirection() const
{
    return Call<bool(Ptr)>("GetRandomDirection")(System());
}
void ParticleSystem::ShapeModule::set_randomDirection(bool value) const
{
    Call<void(Ptr, bool)>("SetRandomDirection")(System(), value);
}
float ParticleSystem::ShapeModule::get_radius() const
{
    return Call<float(Ptr)>("GetRadius")(System());
}
void ParticleSystem::ShapeModule::set_radius(float value) const
{
    Call<void(Ptr, float)>("SetRadius")(System(), value);
}
float ParticleSystem::ShapeModule::get_angle() const
{
    return Call<float(Ptr)>("GetAngle")(System());
}
void ParticleSystem::ShapeModule::set_angle(float value) const
{
    Call<void(Ptr, float)>("SetAngle")(System(), value);
}
float ParticleSystem::ShapeModule::get_length() const
{
    return Call<float(Ptr)>("GetLength")(System());
}
void ParticleSystem::ShapeModule::set_length(float value) const
{
    Call<void(Ptr, float)>("SetLength")(System(), value);
}
float ParticleSystem::ShapeModule::get_normalOffset() const
{
    return Call<float(Ptr)>("GetNormalOffset")(System());
}
void ParticleSystem::ShapeModule::set_normalOffset(float value) const
{
    Call<void(Ptr, float)>("SetNormalOffset")(System(), value);
}
float ParticleSystem::ShapeModule::get_arc() const
{
    return Call<float(Ptr)>("GetArc")(System());
}
void ParticleSystem::ShapeModule::set_arc(float value) const
{
    Call<void(Ptr, float)>("SetArc")(System(), value);
}
int ParticleSystem::ShapeModule::get_meshShapeType() const
{
    return GetInt("GetMeshShapeType");
}
void ParticleSystem::ShapeModule::set_meshShapeType(int value) const
{
    SetInt("SetMeshShapeType", value);
}
Mesh ParticleSystem::ShapeModule::get_mesh() const
{
    return Mesh(static_cast<Object*>(Call<Ptr(Ptr)>("GetMesh")(System())));
}
void ParticleSystem::ShapeModule::set_mesh(const Mesh& value) const
{
    Call<void(Ptr, Ptr)>("SetMesh")(System(), value.GetWrapper());
}
MeshRendererRef ParticleSystem::ShapeModule::get_meshRenderer() const
{
    return MeshRendererRef(static_cast<Object*>(Call<Ptr(Ptr)>("GetMeshRenderer")(System())));
}
void ParticleSystem::ShapeModule::set_meshRenderer(const MeshRendererRef& value) const
{
    Call<void(Ptr, Ptr)>("SetMeshRenderer")(System(), value.GetWrapper());
}
SkinnedMeshRendererRef ParticleSystem::ShapeModule::get_skinnedMeshRenderer() const
{
    return SkinnedMeshRendererRef(static_cast<Object*>(Call<Ptr(Ptr)>("GetSkinnedMeshRenderer")(System())));
}
void ParticleSystem::ShapeModule::set_skinnedMeshRenderer(const SkinnedMeshRendererRef& value) const
{
    Call<void(Ptr, Ptr)>("SetSkinnedMeshRenderer")(System(), value.GetWrapper());
}
bool ParticleSystem::ShapeModule::get_useMeshMaterialIndex() const
{
    return Call<bool(Ptr)>("GetUseMeshMaterialIndex")(System());
}
void ParticleSystem::ShapeModule::set_useMeshMaterialIndex(bool value) const
{
    Call<void(Ptr, bool)>("SetUseMeshMaterialIndex")(System(), value);
}
int ParticleSystem::ShapeModule::get_meshMaterialIndex() const
{
    return GetInt("GetMeshMaterialIndex");
}
void ParticleSystem::ShapeModule::set_meshMaterialIndex(int value) const
{
    SetInt("SetMeshMaterialIndex", value);
}
bool ParticleSystem::ShapeModule::get_useMeshColors() const
{
    return Call<bool(Ptr)>("GetUseMeshColors")(System());
}
void ParticleSystem::ShapeModule::set_useMeshColors(bool value) const
{
    Call<void(Ptr, bool)>("SetUseMeshColors")(System(), value);
}

MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_x() const
{
    return GetCurve("GetX");
}
void ParticleSystem::VelocityOverLifetimeModule::set_x(const MinMaxCurve& value) const
{
    SetCurve("SetX", value);
}
MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_y() const
{
    return GetCurve("GetY");
}
void ParticleSystem::VelocityOverLifetimeModule::set_y(const MinMaxCurve& value) const
{
    SetCurve("SetY", value);
}
MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_z() const
{
    return GetCurve("GetZ");
}
void ParticleSystem::VelocityOverLifetimeModule::set_z(const MinMaxCurve& value) const
{
    SetCurve("SetZ", value);
}
int ParticleSystem::VelocityOverLifetimeModule::get_space() const
{
    return GetSpace("GetWorldSpace");
}
void ParticleSystem::VelocityOverLifetimeModule::set_space(int value) const
{
    SetSpace("SetWorldSpace", value);
}

MinMaxCurve ParticleSystem::LimitVelocityOverLifetimeModule::get_limitX() const
{
    return GetCurve("GetX");
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_limitX(const MinMaxCurve& value) const
{
    SetCurve("SetX", value);
}
MinMaxCurve ParticleSystem::LimitVelocityOverLifetimeModule::get_limitY() const
{
    return GetCurve("GetY");
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_limitY(const MinMaxCurve& value) const
{
    SetCurve("SetY", value);
}
MinMaxCurve ParticleSystem::LimitVelocityOverLifetimeModule::get_limitZ() const
{
    return GetCurve("GetZ");
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_limitZ(const MinMaxCurve& value) const
{
    SetCurve("SetZ", value);
}
MinMaxCurve ParticleSystem::LimitVelocityOverLifetimeModule::get_limit() const
{
    return GetCurve("GetMagnitude");
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_limit(const MinMaxCurve& value) const
{
    SetCurve("SetMagnitude", value);
}
float ParticleSystem::LimitVelocityOverLifetimeModule::get_dampen() const
{
    return Call<float(Ptr)>("GetDampen")(System());
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_dampen(float value) const
{
    Call<void(Ptr, float)>("SetDampen")(System(), value);
}
bool ParticleSystem::LimitVelocityOverLifetimeModule::get_separateAxes() const
{
    return Call<bool(Ptr)>("GetSeparateAxes")(System());
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_separateAxes(bool value) const
{
    Call<void(Ptr, bool)>("SetSeparateAxes")(System(), value);
}
int ParticleSystem::LimitVelocityOverLifetimeModule::get_space() const
{
    return GetSpace("GetWorldSpace");
}
void ParticleSystem::LimitVelocityOverLifetimeModule::set_space(int value) const
{
    SetSpace("SetWorldSpace", value);
}

int ParticleSystem::InheritVelocityModule::get_mode() const
{
    return GetInt("GetMode");
}
void ParticleSystem::InheritVelocityModule::set_mode(int value) const
{
    SetInt("SetMode", value);
}
MinMaxCurve ParticleSystem::InheritVelocityModule::get_curve() const
{
    return GetCurve("GetCurve");
}
void ParticleSystem::InheritVelocityModule::set_curve(const MinMaxCurve& value) const
{
    SetCurve("SetCurve", value);
}

MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_x() const
{
    return GetCurve("GetX");
}
void ParticleSystem::ForceOverLifetimeModule::set_x(const MinMaxCurve& value) const
{
    SetCurve("SetX", value);
}
MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_y() const
{
    return GetCurve("GetY");
}
void ParticleSystem::ForceOverLifetimeModule::set_y(const MinMaxCurve& value) const
{
    SetCurve("SetY", value);
}
MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_z() const
{
    return GetCurve("GetZ");
}
void ParticleSystem::ForceOverLifetimeModule::set_z(const MinMaxCurve& value) const
{
    SetCurve("SetZ", value);
}
int ParticleSystem::ForceOverLifetimeModule::get_space() const
{
    return GetSpace("GetWorldSpace");
}
void ParticleSystem::ForceOverLifetimeModule::set_space(int value) const
{
    SetSpace("SetWorldSpace", value);
}
bool ParticleSystem::ForceOverLifetimeModule::get_randomized() const
{
    return Call<bool(Ptr)>("GetRandomized")(System());
}
void ParticleSystem::ForceOverLifetimeModule::set_randomized(bool value) const
{
    Call<void(Ptr, bool)>("SetRandomized")(System(), value);
}

MinMaxGradient ParticleSystem::ColorOverLifetimeModule::get_color() const
{
    return GetGradient("GetColor");
}
void ParticleSystem::ColorOverLifetimeModule::set_color(const MinMaxGradient& value) const
{
    SetGradient("SetColor", value);
}

MinMaxGradient ParticleSystem::ColorBySpeedModule::get_color() const
{
    return GetGradient("GetColor");
}
void ParticleSystem::ColorBySpeedModule::set_color(const MinMaxGradient& value) const
{
    SetGradient("SetColor", value);
}

MinMaxCurve ParticleSystem::SizeOverLifetimeModule::get_size() const
{
    return GetCurve("GetSize");
}
void ParticleSystem::SizeOverLifetimeModule::set_size(const MinMaxCurve& value) const
{
    SetCurve("SetSize", value);
}

MinMaxCurve ParticleSystem::SizeBySpeedModule::get_size() const
{
    return GetCurve("GetSize");
}
void ParticleSystem::SizeBySpeedModule::set_size(const MinMaxCurve& value) const
{
    SetCurve("SetSize", value);
}

MinMaxCurve ParticleSystem::RotationOverLifetimeModule::get_x() const
{
    return GetCurve("GetX");
}
void ParticleSystem::RotationOverLifetimeModule::set_x(const MinMaxCurve& value) const
{
    SetCurve("SetX", value);
}
MinMaxCurve ParticleSystem::RotationOverLifetimeModule::get_y() const
{
    return GetCurve("GetY");
}
void ParticleSystem::RotationOverLifetimeModule::set_y(const MinMaxCurve& value) const
{
    SetCurve("SetY", value);
}
MinMaxCurve ParticleSystem::RotationOverLifetimeModule::get_z() const
{
    return GetCurve("GetZ");
}
void ParticleSystem::RotationOverLifetimeModule::set_z(const MinMaxCurve& value) const
{
    SetCurve("SetZ", value);
}
bool ParticleSystem::RotationOverLifetimeModule::get_separateAxes() const
{
    return Call<bool(Ptr)>("GetSeparateAxes")(System());
}
void ParticleSystem::RotationOverLifetimeModule::set_separateAxes(bool value) const
{
    Call<void(Ptr, bool)>("SetSeparateAxes")(System(), value);
}

MinMaxCurve ParticleSystem::RotationBySpeedModule::get_x() const
{
    return GetCurve("GetX");
}
void ParticleSystem::RotationBySpeedModule::set_x(const MinMaxCurve& value) const
{
    SetCurve("SetX", value);
}
MinMaxCurve ParticleSystem::RotationBySpeedModule::get_y() const
{
    return GetCurve("GetY");
}
void ParticleSystem::RotationBySpeedModule::set_y(const MinMaxCurve& value) const
{
    SetCurve("SetY", value);
}
MinMaxCurve ParticleSystem::RotationBySpeedModule::get_z() const
{
    return GetCurve("GetZ");
}
void ParticleSystem::RotationBySpeedModule::set_z(const MinMaxCurve& value) const
{
    SetCurve("SetZ", value);
}
bool ParticleSystem::RotationBySpeedModule::get_separateAxes() const
{
    return Call<bool(Ptr)>("GetSeparateAxes")(System());
}
void ParticleSystem::RotationBySpeedModule::set_separateAxes(bool value) const
{
    Call<void(Ptr, bool)>("SetSeparateAxes")(System(), value);
}

float ParticleSystem::ExternalForcesModule::get_multiplier() const
{
    return Call<float(Ptr)>("GetMultiplier")(System());
}
void ParticleSystem::ExternalForcesModule::set_multiplier(float value) const
{
    Call<void(Ptr, float)>("SetMultiplier")(System(), value);
}

int ParticleSystem::CollisionModule::get_type() const
{
    return GetInt("GetType");
}
void ParticleSystem::CollisionModule::set_type(int value) const
{
    SetInt("SetType", value);
}
int ParticleSystem::CollisionModule::get_mode() const
{
    return GetInt("GetMode");
}
void ParticleSystem::CollisionModule::set_mode(int value) const
{
    SetInt("SetMode", value);
}
MinMaxCurve ParticleSystem::CollisionModule::get_dampen() const
{
    return GetCurve("GetDampen");
}
void ParticleSystem::CollisionModule::set_dampen(const MinMaxCurve& value) const
{
    SetCurve("SetDampen", value);
}
MinMaxCurve ParticleSystem::CollisionModule::get_bounce() const
{
    return GetCurve("GetBounce");
}
void ParticleSystem::CollisionModule::set_bounce(const MinMaxCurve& value) const
{
    SetCurve("SetBounce", value);
}
MinMaxCurve ParticleSystem::CollisionModule::get_lifetimeLoss() const
{
    return GetCurve("GetEnergyLoss");
}
void ParticleSystem::CollisionModule::set_lifetimeLoss(const MinMaxCurve& value) const
{
    SetCurve("SetEnergyLoss", value);
}
float ParticleSystem::CollisionModule::get_minKillSpeed() const
{
    return Call<float(Ptr)>("GetMinKillSpeed")(System());
}
void ParticleSystem::CollisionModule::set_minKillSpeed(float value) const
{
    Call<void(Ptr, float)>("SetMinKillSpeed")(System(), value);
}
int ParticleSystem::CollisionModule::get_collidesWith() const
{
    return GetInt("GetCollidesWith");
}
void ParticleSystem::CollisionModule::set_collidesWith(int value) const
{
    SetInt("SetCollidesWith", value);
}
bool ParticleSystem::CollisionModule::get_enableDynamicColliders() const
{
    return Call<bool(Ptr)>("GetEnableDynamicColliders")(System());
}
void ParticleSystem::CollisionModule::set_enableDynamicColliders(bool value) const
{
    Call<void(Ptr, bool)>("SetEnableDynamicColliders")(System(), value);
}
bool ParticleSystem::CollisionModule::get_enableInteriorCollisions() const
{
    return Call<bool(Ptr)>("GetEnableInteriorCollisions")(System());
}
void ParticleSystem::CollisionModule::set_enableInteriorCollisions(bool value) const
{
    Call<void(Ptr, bool)>("SetEnableInteriorCollisions")(System(), value);
}
int ParticleSystem::CollisionModule::get_maxCollisionShapes() const
{
    return GetInt("GetMaxCollisionShapes");
}
void ParticleSystem::CollisionModule::set_maxCollisionShapes(int value) const
{
    SetInt("SetMaxCollisionShapes", value);
}
int ParticleSystem::CollisionModule::get_quality() const
{
    return GetInt("GetQuality");
}
void ParticleSystem::CollisionModule::set_quality(int value) const
{
    SetInt("SetQuality", value);
}
float ParticleSystem::CollisionModule::get_voxelSize() const
{
    return Call<float(Ptr)>("GetVoxelSize")(System());
}
void ParticleSystem::CollisionModule::set_voxelSize(float value) const
{
    Call<void(Ptr, float)>("SetVoxelSize")(System(), value);
}
float ParticleSystem::CollisionModule::get_radiusScale() const
{
    return Call<float(Ptr)>("GetRadiusScale")(System());
}
void ParticleSystem::CollisionModule::set_radiusScale(float value) const
{
    Call<void(Ptr, float)>("SetRadiusScale")(System(), value);
}
bool ParticleSystem::CollisionModule::get_sendCollisionMessages() const
{
    return Call<bool(Ptr)>("GetUsesCollisionMessages")(System());
}
void ParticleSystem::CollisionModule::set_sendCollisionMessages(bool value) const
{
    Call<void(Ptr, bool)>("SetUsesCollisionMessages")(System(), value);
}

ParticleSystem ParticleSystem::SubEmittersModule::get_birth0() const
{
    return SubEmitter("GetBirth", 0);
}
void ParticleSystem::SubEmittersModule::set_birth0(const ParticleSystem& value) const
{
    SetSubEmitter("SetBirth", 0, value);
}
ParticleSystem ParticleSystem::SubEmittersModule::get_birth1() const
{
    return SubEmitter("GetBirth", 1);
}
void ParticleSystem::SubEmittersModule::set_birth1(const ParticleSystem& value) const
{
    SetSubEmitter("SetBirth", 1, value);
}
ParticleSystem ParticleSystem::SubEmittersModule::get_collision0() const
{
    return SubEmitter("GetCollision", 0);
}
void ParticleSystem::SubEmittersModule::set_collision0(const ParticleSystem& value) const
{
    SetSubEmitter("SetCollision", 0, value);
}
ParticleSystem ParticleSystem::SubEmittersModule::get_collision1() const
{
    return SubEmitter("GetCollision", 1);
}
void ParticleSystem::SubEmittersModule::set_collision1(const ParticleSystem& value) const
{
    SetSubEmitter("SetCollision", 1, value);
}
ParticleSystem ParticleSystem::SubEmittersModule::get_death0() const
{
    return SubEmitter("GetDeath", 0);
}
void ParticleSystem::SubEmittersModule::set_death0(const ParticleSystem& value) const
{
    SetSubEmitter("SetDeath", 0, value);
}
ParticleSystem ParticleSystem::SubEmittersModule::get_death1() const
{
    return SubEmitter("GetDeath", 1);
}
void ParticleSystem::SubEmittersModule::set_death1(const ParticleSystem& value) const
{
    SetSubEmitter("SetDeath", 1, value);
}

int ParticleSystem::TextureSheetAnimationModule::get_numTilesX() const
{
    return GetInt("GetNumTilesX");
}
void ParticleSystem::TextureSheetAnimationModule::set_numTilesX(int value) const
{
    SetInt("SetNumTilesX", value);
}
int ParticleSystem::TextureSheetAnimationModule::get_numTilesY() const
{
    return GetInt("GetNumTilesY");
}
void ParticleSystem::TextureSheetAnimationModule::set_numTilesY(int value) const
{
    SetInt("SetNumTilesY", value);
}
int ParticleSystem::TextureSheetAnimationModule::get_animation() const
{
    return GetInt("GetAnimationType");
}
void ParticleSystem::TextureSheetAnimationModule::set_animation(int value) const
{
    SetInt("SetAnimationType", value);
}
bool ParticleSystem::TextureSheetAnimationModule::get_useRandomRow() const
{
    return Call<bool(Ptr)>("GetUseRandomRow")(System());
}
void ParticleSystem::TextureSheetAnimationModule::set_useRandomRow(bool value) const
{
    Call<void(Ptr, bool)>("SetUseRandomRow")(System(), value);
}
MinMaxCurve ParticleSystem::TextureSheetAnimationModule::get_frameOverTime() const
{
    return GetCurve("GetFrameOverTime");
}
void ParticleSystem::TextureSheetAnimationModule::set_frameOverTime(const MinMaxCurve& value) const
{
    SetCurve("SetFrameOverTime", value);
}
int ParticleSystem::TextureSheetAnimationModule::get_cycleCount() const
{
    return GetInt("GetCycleCount");
}
void ParticleSystem::TextureSheetAnimationModule::set_cycleCount(int value) const
{
    SetInt("SetCycleCount", value);
}
int ParticleSystem::TextureSheetAnimationModule::get_rowIndex() const
{
    return GetInt("GetRowIndex");
}
void ParticleSystem::TextureSheetAnimationModule::set_rowIndex(int value) const
{
    SetInt("SetRowIndex", value);
}
} // namespace OrvaneEngine
