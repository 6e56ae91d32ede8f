// Report.h -- what a file reader tells its caller.
//
// Each reader has an inner function that reads an open stream under the
// name it was given and returns a ReadResult, and a wrapper named after the
// file kind (LoadLvlFile, LoadTileFile, LoadAnim) that opens the file, calls
// the inner function and reports a failure.  The reason has the shape
// ReportFailure takes, "<what failed>: <why>", for example
//
//     Cannot read tile set: line 2: field 6 (bottom) is not a number
//
// which is shown as
//
//     Cannot read tile set "set.til": line 2: field 6 (bottom) is not a number
#pragma once

#include <string>
#include <utility>

struct ReadResult {
    std::string file;      // the name the reader was given
    std::string failure;   // empty when the file was read; else why it was not
    std::string warning;   // a file read in part: what stopped the reading early

    bool Ok() const { return failure.empty(); }
};

inline ReadResult ReadOk(const char* file) { return { file ? file : "", "", "" }; }
inline ReadResult ReadFailed(const char* file, std::string why) { return { file ? file : "", std::move(why), "" }; }

// Shows a failed result through ReportFailure, and a warning through
// ReportWarning (a clean success shows nothing), and hands the result back,
// so a wrapper can end with `return ReportResult(...)`.
ReadResult ReportResult(ReadResult result);
