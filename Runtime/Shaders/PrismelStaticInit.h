#pragma once
// The shader runtime's process-wide registries, created by the start-up registry (order 0,
// after the shared pass context) and destroyed at its clean-up: the keyword and tag
// registries and the parser state stack.
namespace Prismel
{
void StaticInitializePrismel();
void StaticDestroyPrismel();
} // namespace Prismel
