#include "Classes/Orvane/Filesystem.h"

namespace
{
const char* s_FontFallbacks[] = {
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "Heiti SC",
    "AppleSDGothic Neo",
    "Apple SD Gothic Neo",
    ".Sukhumvit Set UI",
    "AppleGothic",
    "Noto Sans Yi",
    "Helvetica",
    "Helvetica Neue",
    "Arial Hebrew",
    "Kohinoor Devanagari",
    "Kohinoor Bangla",
    "Kohinoor Telugu",
    "Lao Sangam MN",
    ".LastResort",
    nullptr,
};
} // namespace

const char** OrvaneFontFallbacks()
{
    return s_FontFallbacks;
}
