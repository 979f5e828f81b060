// Registers the passport screens' script classes (list, rows, add, code and unbind dialogs).
#pragma once

struct MonoImage;

namespace AppLogic::MainScene::Passport
{
void RegisterPassportScreenClasses(MonoImage* image);
}
