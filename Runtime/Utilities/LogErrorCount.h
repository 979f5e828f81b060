#pragma once
// How many errors, asserts and exceptions the calling thread has logged so far: code that runs
// a step whose failures are only logged (a stored object read past its data) compares the count
// before and after it. Counted by the log entry (LogAssert.cpp).
unsigned ErrorEntriesLoggedOnThisThread();
