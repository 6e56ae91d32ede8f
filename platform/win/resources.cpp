// resources.cpp -- the program's resources are linked into the .exe by the
// resource compiler, so the table handed over at start-up is not needed.
#include "platform/win32.h"

void SetProgramResources(const ResourceEntry*, int) {}
