// Recovery.h -- the copy of a changed level kept before it is discarded.
//
// Quitting, clearing and opening another level never ask; when the level
// changed since it was last saved or opened (LevelChanged), it is first
// written, as Save writes it, to a file of its own in the user's state
// folder, named after the date and time.  The last RecoveryKept are kept.
#pragma once

#include <string>

constexpr int RecoveryKept = 20;

// Where the copies go: $XDG_STATE_HOME/leveledit (by default
// ~/.local/state/leveledit) on Linux, %LOCALAPPDATA%\leveledit on Windows.
// Empty when the environment names no such folder.
std::string RecoveryFolder();

// Writes the copy if LevelChanged, and removes the oldest beyond
// RecoveryKept.  Never fails the caller: what happened is said on stderr.
// Returns the copy's path, or "" when none was written.
std::string KeepRecoveryCopy();
