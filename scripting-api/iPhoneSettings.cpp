/*
 * Forwards location calls to the location service of Input and keeps no state of its own. The
 * shorter start overloads pass on just what they were given, so the missing accuracy or distance
 * is the service's own default.
 */
#include "scripting-api/iPhoneSettings.h"

#include "scripting-api/Input.h"

namespace OrvaneEngine
{
bool iPhoneSettings::get_locationServiceEnabledByUser()
{
    return Input::get_location().get_isEnabledByUser();
}

void iPhoneSettings::StartLocationServiceUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    Input::get_location().Start(desiredAccuracyInMeters, updateDistanceInMeters);
}

void iPhoneSettings::StartLocationServiceUpdates(float desiredAccuracyInMeters)
{
    Input::get_location().Start(desiredAccuracyInMeters);
}

void iPhoneSettings::StartLocationServiceUpdates()
{
    Input::get_location().Start();
}

void iPhoneSettings::StopLocationServiceUpdates()
{
    Input::get_location().Stop();
}
} // namespace OrvaneEngine
