// Registers the chat's script classes: the rich-text widgets and the chat windows.
#pragma once

struct MonoImage;

void RegisterChatClasses(MonoImage* image);
