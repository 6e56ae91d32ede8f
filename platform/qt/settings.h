// settings.h -- the user's settings of the Linux layer, kept across runs in
// a small text file: $XDG_CONFIG_HOME/leveledit/settings (by default
// ~/.config/leveledit/settings), one "key=value" line each.  On Windows the
// system keeps what these hold (the common dialog's last folder), so the
// Windows build has no such file.  No Qt: plain files.
#pragma once

#include <string>

// The settings file's path; "" when the environment names no home.
std::string SettingsFile();

// The value of `key`, or "" when the file or the key is missing.
std::string ReadSetting(const std::string& key);

// Sets `key` to `value` (which must hold no line end) and rewrites the file
// whole; false, saying why on stderr, when it cannot be written.
bool WriteSetting(const std::string& key, const std::string& value);
