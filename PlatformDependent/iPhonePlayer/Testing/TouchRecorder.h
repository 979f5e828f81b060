#pragma once
// Posts touches as the platform records them: each change of one touch is sent with the set
// of touches still down, the clock stepping 4 ms per update. Touches that end or are
// cancelled leave `live`; a test may also drop one from `live` to play a forgotten touch.
#include "Platform/Application/Touch.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"

#include <algorithm>
#include <memory>

struct TouchRecorder
{
    TouchSet live;
    double time = 1.0;

    TouchRef Begin(float x, float y, const TouchView* view = nullptr, int type = kTouchRecordDirect)
    {
        TouchRef t = std::make_shared<TouchRecord>();
        t->view = view ? view : GetEngineTouchView();
        t->type = type;
        t->location = t->previousLocation = {x, y};
        t->timestamp = time;
        t->phase = kTouchRecordBegan;
        live.push_back(t);
        Send(t);
        return t;
    }
    void Update(const TouchRef& t, int phase, float dx = 0, float dy = 0)
    {
        time += 0.004;
        t->MoveTo({t->location.x + dx, t->location.y + dy}, time, phase);
        Send(t);
        if (phase == kTouchRecordEnded || phase == kTouchRecordCancelled)
            std::erase(live, t);
    }
    void Send(const TouchRef& t)
    {
        TouchSet all = live;
        if (std::find(all.begin(), all.end(), t) == all.end())
            all.push_back(t);
        OrvaneSendTouchesMoved(TouchSet{t}, all);
    }
};
