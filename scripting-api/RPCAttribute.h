#pragma once
// RPC: the attribute a script puts on a method that other peers may call through a network
// view. It has no members; the remote-call lookup only asks whether a method carries it.
#include "Platform/ManagedRuntime/Corlib.h"

namespace OrvaneEngine
{
struct RPC : System::Attribute
{
};

// Gives the engine library's RPC class this type.
void RegisterRPCAttribute();
} // namespace OrvaneEngine
