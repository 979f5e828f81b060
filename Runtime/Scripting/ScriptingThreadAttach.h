#pragma once
// Attachment of worker threads to the scripting runtime through a table of four slots.
// Attachment is counted per thread: every attach of a thread needs one detach, and only the
// outermost attach and the last detach reach the runtime. A fifth thread while four others
// are attached stays unattached.
#include <pthread.h>

struct MonoDomain;

// Attaches the calling thread (or counts one more attach) and returns the handle that the
// matching detach takes: the thread's ID; 0 when all four slots belong to other threads.
pthread_t AttachScriptingThread(MonoDomain* domain);
// Detaches the calling thread once (the argument is not used). False when the calling
// thread holds no slot.
bool DetachScriptingThread(pthread_t thread);

bool IsCurrentThreadAttachedToScripting();
// Threads holding a slot.
int GetAttachedScriptingThreadCount();

// Tests only: frees every slot (the runtime forgets its threads with its registry reset).
void ResetScriptingThreadAttachmentsForTests();
