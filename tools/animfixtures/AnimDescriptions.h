#pragma once
// Generic clips and animator controllers described in JSON, as a content source and the fixture
// command's description files give them (the formats are in AnimFixtures.h).
#include "tools/animfixtures/AnimFixtures.h"

#include <rapidjson/document.h>

#include <string>

// False with the expected form in error when the value is not such a description; the
// description's own contents are checked when it is filled.
bool GenericClipFixtureFromJson(const rapidjson::Value& description, GenericClipFixture& out, std::string& error);
bool ControllerFixtureFromJson(const rapidjson::Value& description, ControllerFixture& out, std::string& error);
