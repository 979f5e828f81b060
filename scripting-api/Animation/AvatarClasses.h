#pragma once
// One registration for the avatar and human script classes, their value structs and the
// animator's enumerations.
namespace OrvaneEngine
{
void RegisterAvatarClasses();
} // namespace OrvaneEngine
