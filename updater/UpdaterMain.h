#pragma once
// The updater program's entry, shared by update.exe and the scripted test build beside it.

// Sets up the application titled "Updater", shows the update dialog and runs the message loop.
// Returns the process exit code.
int UpdaterMain(int argc, char** argv);
