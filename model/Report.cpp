// Report.cpp -- the words of a failure to read or write a file.  Showing
// them is the shell's (programs/common/Reports.cpp).
#include "model/Report.h"

// Turns a file result into display texts: ReportLines picks which problems to tell and ReportText
// words each one, with no shared state.
std::string ReportText(const std::string& file, const std::string& reason)
{
    const std::string quoted = "\"" + file + "\"";
    const std::string::size_type colon = reason.find(": ");
    if (colon == std::string::npos)
        return reason + " " + quoted;
    return reason.substr(0, colon) + " " + quoted + reason.substr(colon);
}

std::vector<ReportLine> ReportLines(const ReadResult& result)
{
    std::vector<ReportLine> lines;
    for (const FileProblem& image : result.images)
        lines.push_back({ ReportText(image.file, image.reason), false });
    if (!result.Ok())
        lines.push_back({ ReportText(result.file, result.failure), false });
    // A failure suppresses this text and the next; a successful read can give both.
    if (result.Ok() && !result.warning.empty())
        lines.push_back({ ReportText(result.file, result.warning), true });
    if (result.Ok() && !result.unexpected.empty())
        lines.push_back({ ReportText(result.file, result.unexpected), true });
    return lines;
}
