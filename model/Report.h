// Report.h -- what a file reader (or the level writer) tells its caller.
//
// Each reader has an inner function that reads an open stream under the
// name it was given and returns a ReadResult, and a wrapper named after the
// file kind (LoadLvlFile, LoadTileFile, LoadAnim) that opens the file and
// calls the inner function.  Neither shows anything: the caller decides
// (programs/common/Reports.h shows a result to the user; the command-line programs
// write it to stderr).  A reason has the shape "<what failed>: <why>", for
// example
//
//     Cannot read tile set: line 2: field 6 (bottom) is not a number
//
// which ReportText turns into
//
//     Cannot read tile set "set.til": line 2: field 6 (bottom) is not a number
#pragma once

#include <string>
#include <utility>
#include <vector>

// One file that could not be read or written, and why ("Cannot load image:
// no such file").
struct FileProblem {
    std::string file;
    std::string reason;
};

struct ReadResult {
    std::string file;      // the name the reader was given
    std::string failure;   // empty when the file was read; else why it was not
    std::string warning;   // a file read in part: what stopped the reading early
    std::string unexpected;   // read whole, but what it holds looks wrong ("Unexpected in level: ...")
    int line = 0;          // the line the failure (or warning) stands on, from 1; 0 when not known
    int field = 0;         // the field it stands on, from 1; 0 when not known
    // The images the file names that could not be loaded, in the order they
    // were met.  The file itself was still read: they do not make it fail.
    std::vector<FileProblem> images;

    bool Ok() const { return failure.empty(); }
};

inline ReadResult ReadFailed(const char* file, std::string why)
{
    ReadResult result;
    result.file = file ? file : "";
    result.failure = std::move(why);
    return result;
}
inline ReadResult ReadOk(const char* file) { return ReadFailed(file, ""); }

// An image that could not be loaded, as a reader hands it back.
inline FileProblem ImageProblem(const char* image, const std::string& why)
{
    return { image ? image : "", "Cannot load image: " + why };
}

// The reason with the file's name set in quotes after its first part:
// ReportText("x.lvl", "Cannot open level: No such file") is
// "Cannot open level \"x.lvl\": No such file".  A reason without ": " gets
// the name at its end.
std::string ReportText(const std::string& file, const std::string& reason);

// One text of a result, and whether it is only a warning.
struct ReportLine {
    std::string text;
    bool warning;
};
// Every text a result holds, in the order met: the images it could not
// load, then its failure or its warning.  A clean success has none.
std::vector<ReportLine> ReportLines(const ReadResult& result);
