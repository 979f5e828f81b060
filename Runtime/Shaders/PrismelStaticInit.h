#pragma once
// The shader runtime's process-wide registries, created by the start-up registry (order 0,
// after the shared pass context) and destroyed at its clean-up: the keyword and tag
// registries and the parser state stack.
namespace Prismel
{
void StaticInitializePrismel();
void StaticDestroyPrismel();
// Tests only: the property-name table and the keyword and tag registries built afresh, so ids
// handed out by an earlier test mean nothing.
void RestartShaderRegistriesForTests();
} // namespace Prismel
