// RenderUsage.h -- levelrender's options and its --help.
#pragma once

#include "programs/common/Options.h"

#include <cstdio>
#include <vector>

// The options, in the order --help lists them.
enum RenderOptionName { TilesOption, OutputOption, OutputDirOption, StrictOption, HelpOption, VersionOption };
extern const std::vector<ProgramOption> RenderOptions;

// Prints the --help text, which is also the manual page's, on `out`.
void Usage(FILE* out);
