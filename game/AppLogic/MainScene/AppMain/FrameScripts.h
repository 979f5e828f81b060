// Registers the account screens' frame classes (bars, panels, passport head, tool entries) and
// the passport header of the safety-check and connection-log dialogs.
#pragma once

struct MonoImage;

void RegisterFrameClasses(MonoImage* image);
