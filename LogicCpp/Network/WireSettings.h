#pragma once
// Values both ends of a connection must agree on, or that bound what the library keeps, where
// the protocol itself leaves the choice to us. The simulated servers include this header and
// read the same defaults, so a test peer can never drift from the client.
#include <cstdint>

namespace LogicCpp
{

// The default cipher's seed in CreateCryptor's argument order: multiplier, linear, constant and
// start of the first group, then of the second. Used for the first bytes after every connect.
inline constexpr unsigned char kDefaultCipherSeed[8] = {0x13, 0x3B, 0x57, 0xA5, 0x29, 0x61, 0x8D, 0x3C};

// Frame lengths are 16-bit values read as signed: a frame never exceeds this.
inline constexpr int kMaxFrameLength = 0x7FFF;

// A connection's send, ConnMsg and backup buffers refuse frames beyond this many queued bytes,
// so a buffer that nobody drains cannot grow without end.
inline constexpr int kDefaultMaxQueuedBytes = 1 << 20;

struct WireSettings
{
    unsigned char defaultCipherSeed[8] = {kDefaultCipherSeed[0], kDefaultCipherSeed[1], kDefaultCipherSeed[2],
                                          kDefaultCipherSeed[3], kDefaultCipherSeed[4], kDefaultCipherSeed[5],
                                          kDefaultCipherSeed[6], kDefaultCipherSeed[7]};
    int maxQueuedBytes = kDefaultMaxQueuedBytes;
};

// The process's settings (reached through Singleton<WireSettings>); tests change them.
WireSettings& GetWireSettings();

} // namespace LogicCpp
