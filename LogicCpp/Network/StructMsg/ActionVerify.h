#pragma once
// The verification exchange on the action record (1010): the game server sends an action with
// the challenge number and a value at offset 16; the client answers at once with one action of
// the answer number that carries the same value at 16 and the received user id at 4. The
// simulated game server includes this header, so both ends agree on the two numbers.
#include <cstdint>

namespace LogicCpp
{

constexpr uint16_t kActionVerifyChallenge = 9701;
constexpr uint16_t kActionVerifyAnswer = 9702;

} // namespace LogicCpp
