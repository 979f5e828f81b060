/*
 * Checks the event value type and the first-in, first-out queue that holds it. MakeEvent builds
 * events whose x coordinate serves as a tag, and Positions reads the tags back without removing
 * anything, so one comparison covers both the content and the order of a queue. The queue tests
 * each use a local queue, except the last, which works on the process-wide one and therefore has
 * to leave the runtime as it found it.
 */
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GUIEventManagerTests
{
namespace
{
InputEvent MakeEvent(int type, int display, float x = 0.0f)
{
    InputEvent event;
    event.Init(display);
    // Set after Init, which puts the type back to kIgnore.
    event.type = type;
    event.mousePosition = Vector2f(x, 0.0f);
    return event;
}

std::vector<float> Positions(const GUIEventManager& queue)
{
    std::vector<float> xs;
    for (int i = 0; i < queue.GetEventCount(); ++i)
        xs.push_back(queue.GetEventAtIndex(i).mousePosition.x);
    return xs;
}
} // namespace

TEST(InputEvent, InitMakesTheEmptyEventOfADisplay)
{
    InputEvent event;
    event.type = InputEvent::kMouseDrag;
    event.button = 2;
    event.keycode = 97;
    event.SetCommandName("Copy");
    event.Init(3);
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.keycode, 0);
    EXPECT_EQ(event.displayIndex, 3);
    EXPECT_EQ(event.GetCommandName(), nullptr);
}

TEST(InputEvent, CopiesOwnTheirCommandName)
{
    InputEvent* source = new InputEvent(MakeEvent(InputEvent::kMouseDown, 0, 5.0f));
    source->SetCommandName("SelectAll");
    InputEvent copy(*source);
    InputEvent assigned = MakeEvent(InputEvent::kMouseUp, 1);
    assigned.SetCommandName("Paste");
    // The target already holds "Paste", so assignment has to replace a name as well as copy one.
    assigned = *source;
    // Different pointers show that the copy has a buffer of its own. The checks after the delete
    // would otherwise read freed memory.
    EXPECT_NE(copy.GetCommandName(), source->GetCommandName());
    delete source;
    EXPECT_STREQ(copy.GetCommandName(), "SelectAll");
    EXPECT_STREQ(assigned.GetCommandName(), "SelectAll");
    EXPECT_EQ(assigned.type, InputEvent::kMouseDown);
    EXPECT_EQ(assigned.mousePosition.x, 5.0f);
    const InputEvent& self = assigned;
    assigned = self; // assigning an event to itself keeps the name
    EXPECT_STREQ(assigned.GetCommandName(), "SelectAll");
}

TEST(GUIEventManager, QueuesEverythingButTheEmptyAndTheNeverQueuedEvents)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(InputEvent::kIgnore, 0));
    queue.QueueEvent(MakeEvent(InputEvent::kNeverQueued, 0));
    EXPECT_EQ(queue.GetEventCount(), 0);
    // The tag equals the type, so the expected list reads as the types in queueing order: 0, 2,
    // 12, 7. An event already marked kUsed is still accepted.
    for (int type : {int(InputEvent::kMouseDown), int(InputEvent::kMouseMove), int(InputEvent::kUsed), 7})
        queue.QueueEvent(MakeEvent(type, 0, float(type)));
    EXPECT_EQ(Positions(queue), (std::vector<float>{0.0f, 2.0f, 12.0f, 7.0f}));
}

TEST(GUIEventManager, PopTakesTheOldestAndLeavesTheTargetAloneWhenEmpty)
{
    GUIEventManager queue;
    // Filled with recognisable values, so that a failed pop that wrote to its target would show.
    InputEvent out = MakeEvent(InputEvent::kMouseUp, 4, 9.0f);
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEvent::kMouseUp);
    EXPECT_EQ(out.displayIndex, 4);

    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, 1.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDrag, 0, 2.0f));
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.mousePosition.x, 1.0f);
    EXPECT_EQ(Positions(queue), (std::vector<float>{2.0f}));
}

TEST(GUIEventManager, RemovingAnEventMovesTheLaterOnesForward)
{
    GUIEventManager queue;
    for (float x : {1.0f, 2.0f, 3.0f})
        queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, x));
    queue.RemoveEventAtIndex(1);
    EXPECT_EQ(Positions(queue), (std::vector<float>{1.0f, 3.0f}));
    queue.ClearEvents();
    EXPECT_EQ(queue.GetEventCount(), 0);
}

TEST(GUIEventManager, IndicesOutOfRangeAreRefused)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, 1.0f));
    CapturedLog log;
    // With one event queued only index 0 is valid: the values lie just below, just past and far
    // past it.
    for (int index : {-1, 1, 1000})
    {
        const InputEvent& event = queue.GetEventAtIndex(index);
        EXPECT_EQ(event.type, InputEvent::kIgnore) << index;
        queue.RemoveEventAtIndex(index);
        EXPECT_EQ(queue.GetEventCount(), 1) << index;
    }
#ifndef NDEBUG
    // Three indices, each given to the getter and to the remover, make 3 * 2 = 6 messages. With
    // NDEBUG defined the calls are refused silently.
    EXPECT_EQ(log.Count("is out of range"), 6u);
#else
    EXPECT_EQ(log.Text(), "");
#endif
}

TEST(GUIEventManager, TheLastEventOfADisplayIsItsNewest)
{
    GUIEventManager queue;
    EXPECT_EQ(queue.GetLastEventForDisplay(0), nullptr);
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, 1.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 1, 2.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, 3.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 1, 4.0f));
    ASSERT_NE(queue.GetLastEventForDisplay(1), nullptr);
    EXPECT_EQ(queue.GetLastEventForDisplay(1)->mousePosition.x, 4.0f);
    // A display without events answers null, in an empty queue as well as in one holding events of
    // other displays, so callers must check before they dereference.
    EXPECT_EQ(queue.GetLastEventForDisplay(2), nullptr);
}

TEST(GUIEventManager, TheProcessQueueLivesFromRuntimeInitialisationToCleanUp)
{
    // Remembered because the test tears the runtime down twice and must end in the state it
    // started from.
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeCleanup();
    EXPECT_EQ(GetGUIEventManagerPtr(), nullptr);
    RuntimeInitialize();
    ASSERT_NE(GetGUIEventManagerPtr(), nullptr);
    GetGUIEventManager().QueueEvent(MakeEvent(InputEvent::kMouseDown, 0));
    RuntimeCleanup();
    EXPECT_EQ(GetGUIEventManagerPtr(), nullptr);
    RuntimeInitialize();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0); // a new queue: nothing carried over
    if (!wasInitialized)
        RuntimeCleanup();
}
} // namespace GUIEventManagerTests
