// ConvertUsage.h -- levelconvert's options and its --help.
#pragma once

#include "programs/common/Options.h"

#include <cstdio>
#include <vector>

// The options, in the order --help lists them.
enum ConvertOptionName { TilesOption, OutputOption, FormatOption, OutputDirOption, StrictOption, HelpOption,
                         VersionOption };
extern const std::vector<ProgramOption> ConvertOptions;

// Prints the --help text on `out`.
void Usage(FILE* out);
