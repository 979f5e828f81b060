#pragma once
// Which sanitizer a test program runs under, the same on g++ and clang.
#if defined(__SANITIZE_THREAD__)
#define ORVANE_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_UNDER_TSAN 1
#endif
#endif
#ifndef ORVANE_UNDER_TSAN
#define ORVANE_UNDER_TSAN 0
#endif
