/*
 * Describes particle system data as plain structs whose Transfer methods hand named fields to
 * whatever transfer object they are given, so one definition can generate a type tree, write bytes
 * or read them. CoreSettings and ModuleSettings run the component's own state and module types and
 * check them as they go, while Version1Settings declares fields of its own and sets version 1 at
 * the top and inside each nested module. The three top-level structs report the type name
 * ParticleSystem. The sequence of the Transfer and Align calls is the layout itself, so moving one
 * of them changes the bytes.
 */
#pragma once
// The main settings and the three core modules in the layout the component stores them in,
// current and old (version 1), for the tests and the fuzz target.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particle_stored_forms
{
struct CoreSettings
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    ParticleSystemReadOnlyState state;
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The component's own type tree carries version 2 at its root, so data stored from this
        // struct counts as today's layout and not as data to upgrade.
        transfer.SetVersion(2);
        // Called directly and not through transfer.Transfer with a name, so the state's fields sit
        // at the top level beside the modules and get no node of their own.
        state.Transfer(transfer);
        // The checks run on every kind of transfer, writes included: bytes go out first with the
        // values as they were, then the struct itself is corrected in memory.
        state.CheckConsistency();
        transfer.Transfer(initial, "InitialModule");
        initial.CheckConsistency();
        transfer.Transfer(shape, "ShapeModule");
        shape.CheckConsistency();
        transfer.Transfer(emission, "EmissionModule");
        emission.CheckConsistency();
    }
};

// Old data: a float start delay, no scaling mode, the initial module's inherit velocity, one
// count per burst, and a cone type that meant random directions.
struct Version1Settings
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }

    struct Initial
    {
        static const char* GetTypeString() { return "InitialModule"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        MinMaxCurve lifetime, speed, size, rotationX, rotationY, rotation;
        MinMaxGradient color;
        float randomize = 0.0f, gravity = 1.0f;
        int maxParticles = 100;
        bool rotation3D = false;
        // A value above zero makes the upgrade switch on the separate inherit velocity module with
        // this scalar, here 0.5; zero or a negative value leaves that module off.
        float inheritVelocity = 0.5f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // A local, so a write stores true each time and a value read into it is dropped.
            bool enabled = true;
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            // Pads after the single bool so that the curve behind it starts on an aligned
            // position; leaving the call out would shift every later field.
            transfer.Align();
            transfer.Transfer(lifetime, "startLifetime");
            transfer.Transfer(speed, "startSpeed");
            transfer.Transfer(color, "startColor");
            transfer.Transfer(size, "startSize");
            transfer.Transfer(rotationX, "startRotationX");
            transfer.Transfer(rotationY, "startRotationY");
            transfer.Transfer(rotation, "startRotation");
            transfer.Transfer(randomize, "randomizeRotationDirection");
            transfer.Transfer(gravity, "gravityModifier");
            transfer.Transfer(maxParticles, "maxNumParticles");
            transfer.Transfer(rotation3D, "rotation3D");
            transfer.Align();
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        }
    };
    struct Shape
    {
        static const char* GetTypeString() { return "ShapeModule"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        // Under version 1 a cone loads with the shape module's m_RandomDirection set, so this
        // default exercises that upgrade.
        int type = kShapeCone;
        float radius = 1.0f, angle = 25.0f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            bool enabled = true;
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(type, "type");
            transfer.Transfer(radius, "radius");
            transfer.Transfer(angle, "angle");
        }
    };
    struct Emission
    {
        static const char* GetTypeString() { return "EmissionModule"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        MinMaxCurve rate;
        uint16_t cnt0 = 5;
        float time0 = 0.5f;
        // Has to agree with the number of count and time pairs stored in Transfer: one pair, a
        // burst of 5 at time 0.5.
        uint8_t burstCount = 1;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            bool enabled = true;
            int type = 0;
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(rate, "rate");
            // The 16-bit count is followed by the float time with no Align between them; the
            // padding comes once, after the one-byte burst count.
            transfer.Transfer(cnt0, "cnt0");
            transfer.Transfer(time0, "time0");
            transfer.Transfer(burstCount, "m_BurstCount");
            transfer.Align();
        }
    };

    // The start delay is a plain float here, while the current state holds a curve; on load 2.5
    // becomes a constant curve with the scalar 2.5.
    float lengthInSec = 2.0f, startDelay = 2.5f, speed = 1.0f;
    uint32_t randomSeed = 3;
    bool looping = true, prewarm = false, playOnAwake = true, moveWithTransform = true;
    Initial initial;
    Shape shape;
    Emission emission;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        // One Align serves the whole run of bools, so a bool added to the run belongs before this
        // call.
        transfer.Align();
        // No consistency checks follow these transfers: the struct stores its values as they
        // stand, and correcting them is left to the component that reads them.
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(shape, "ShapeModule");
        transfer.Transfer(emission, "EmissionModule");
    }
};
// The modules the component stores after the emission module (up to the collision module), in
// its order, each checked right after its read where the component checks it.
struct ModuleSettings
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // No SetVersion call comes before this, unlike in the two structs above, so the top-level
        // version stays at what the transfer starts with.
        transfer.Transfer(size, "SizeModule");
        transfer.Transfer(rotation, "RotationModule");
        transfer.Transfer(color, "ColorModule");
        transfer.Transfer(uv, "UVModule");
        uv.CheckConsistency();
        transfer.Transfer(velocity, "VelocityModule");
        transfer.Transfer(inheritVelocity, "InheritVelocityModule");
        transfer.Transfer(force, "ForceModule");
        transfer.Transfer(externalForces, "ExternalForcesModule");
        transfer.Transfer(clampVelocity, "ClampVelocityModule");
        clampVelocity.CheckConsistency();
        transfer.Transfer(sizeBySpeed, "SizeBySpeedModule");
        // The by-speed modules hold a range whose ends must not meet or cross; the check moves an
        // end, so a stored size range of (3, 3) comes out with its lower end below 3.
        sizeBySpeed.CheckConsistency();
        transfer.Transfer(rotationBySpeed, "RotationBySpeedModule");
        rotationBySpeed.CheckConsistency();
        transfer.Transfer(colorBySpeed, "ColorBySpeedModule");
        colorBySpeed.CheckConsistency();
    }
};
} // namespace particle_stored_forms
