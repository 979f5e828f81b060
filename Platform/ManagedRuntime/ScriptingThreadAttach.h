#pragma once
// Attachment of native threads to the scripting runtime. Attachment is counted per thread:
// every attach of a thread needs one detach, and the last detach releases the thread.
// The runtime here keeps only the record of which threads are attached.
#include <pthread.h>

struct MonoDomain;

// Attaches the calling thread (or counts one more attach) and returns the handle that the
// matching detach takes: the thread's ID, never 0.
pthread_t AttachScriptingThread(MonoDomain* domain);
// Detaches the calling thread once (the argument is not used). False when the calling
// thread was not attached.
bool DetachScriptingThread(pthread_t thread);

bool IsCurrentThreadAttachedToScripting();
int GetAttachedScriptingThreadCount();

// Tests only: forgets every attachment.
void ResetScriptingThreadAttachmentsForTests();
