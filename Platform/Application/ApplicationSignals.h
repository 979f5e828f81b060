#pragma once
// Process signals as application events. The handlers only write the signal's number to a
// pipe; the main run loop reads it and dispatches:
//   SIGINT, SIGTERM  terminate;
//   SIGTSTP          resign active, enter the background, then stop the process (SIGSTOP);
//   SIGCONT          (when in the background) enter the foreground, become active.
class RunLoop;

// Installs the handlers and adds the pipe to the loop; a second call does nothing.
void InstallApplicationSignals(RunLoop& loop);
// Restores the default handlers and closes the pipe.
void RemoveApplicationSignals(RunLoop& loop);
// What the run loop does with one signal number read from the pipe (tests call it).
void HandleApplicationSignal(int signalNumber);
