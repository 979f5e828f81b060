#pragma once
// The script class of the animator component as state machine behaviours receive it: a least
// behaviour face here; the animator's script members come with its own script face.
namespace OrvaneEngine
{
void RegisterAnimatorClass();
} // namespace OrvaneEngine
