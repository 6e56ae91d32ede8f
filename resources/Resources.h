// Resources.h -- the program's menu and About dialog as data: the table the
// shell hands to the platform layer at start-up (SetProgramResources), and
// from which the Windows build's resource script is written (tools/make_rc).
#pragma once

#include "platform/win32.h"

extern const ResourceEntry ProgramResources[];
extern const int ProgramResourceCount;
