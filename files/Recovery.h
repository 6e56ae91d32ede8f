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
// RecoveryKept.  Each copy is a new file, created exclusively; its images
// are named by their absolute paths, so that it opens from any folder.
// When the recovery folder cannot be written, the copy goes to the
// system's temporary folder (its "leveledit" folder).  Never fails the
// caller: what happened is said on stderr.  Returns the copy's path, or ""
// when none was written; `failure`, if given, then says why when a copy
// was needed ("The changed level could not be kept: ...").
std::string KeepRecoveryCopy(std::string* failure = nullptr);
