#include "game/Global/Projectile.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Time.h"

#include <cmath>

void Projectile::CalculateJumpSpeed(const Vector3& position, const Vector3& target, float speed, float height,
                                    float& gravity, Vector3& velocity)
{
    const double dx = double(target.x) - position.x;
    const double dy = double(target.y) - position.y;
    const double dz = double(target.z) - position.z;
    const double time = std::sqrt(dx * dx + dz * dz) / speed;
    double g = 0;
    double vy = 0;
    if (dy >= height)
    {
        vy = dy / time;
    }
    else
    {
        const double a = time * time / 4;
        const double b = 2.0 * height - dy;
        const double c = dy * dy / (time * time);
        double discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            discriminant = 0;
        g = (-b - std::sqrt(discriminant)) / (2 * a);
        vy = (dy - 0.5 * g * time * time) / time;
    }
    gravity = static_cast<float>(g);
    // The unit vector of the whole offset, its vertical part included.
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double nx = length > 0 ? dx / length : 0;
    const double nz = length > 0 ? dz / length : 0;
    velocity = Vector3(static_cast<float>(nx * speed), static_cast<float>(vy), static_cast<float>(nz * speed));
}

// clang 14 cannot emit a coroutine that carries both the function sanitizer's checks and the
// fuzzer's coverage counters ("cannot represent a difference across sections"): this one goes
// without the function check, the rest of the file keeps it.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
System::Collections::EnumeratorRoutine Projectile::StartMove(float delay, OrvaneEngine::TransformRef transform,
                                                             Vector3 target, float speed, float height,
                                                             bool keepRotation)
{
    co_yield OrvaneEngine::WaitForSeconds(delay);
    if (!transform)
        co_return;
    float gravity = 0;
    Vector3 velocity;
    CalculateJumpSpeed(transform.get_position(), target, speed, height, gravity, velocity);
    while (transform && transform.get_position().y >= 0)
    {
        const float deltaTime = OrvaneEngine::Time::get_deltaTime();
        velocity.y += gravity * deltaTime;
        transform.Translate(velocity * deltaTime, OrvaneEngine::Space::World);
        if (!keepRotation)
            transform.set_rotation(OrvaneEngine::Quaternion::LookRotation(velocity));
        co_yield nullptr;
    }
}
