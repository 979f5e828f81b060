/*
 * Reports the registration that a full callback list is about to refuse.
 */
#include "Runtime/Utilities/CallbackArray.h"

#include "Runtime/Utilities/LogAssert.h"

void CallbackArrayRegistrationFailed()
{
    FatalErrorString("Callback registration failed. Increase kMaxCallback.");
}
