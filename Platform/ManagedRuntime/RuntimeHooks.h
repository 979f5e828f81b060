#pragma once
// Small services of the runtime that the engine's managed library calls: writing text to
// standard output as it stands, the embedding host's name, and the socket-security switch
// the runtime's socket layer consults.
#include "Platform/ManagedRuntime/MonoTypes.h"

// Writes the text's UTF-8 bytes unchanged (never read as a format), then flushes.
void mono_orvane_write_to_stdout(MonoString* text);
// Made on first use from the default name and kept.
MonoString* mono_orvane_get_embedding_host_name();
bool mono_orvane_socket_security_enabled();
void mono_orvane_set_socket_security_enabled(bool enabled);
