// The event bus reset for the points screens' tests, compiled apart from them: the bus's
// header and the UI host's engine headers cannot share a unit.
#include "game/Global/MessageHelper.h"

void ResetScoreMallEventsForTests()
{
    MessageHelper::ResetForTests();
}
