// Options.cpp -- the command line of the two tools, read by getopt_long
// (Options.h).
#include "programs/common/Options.h"

#include "programs/common/Usage.h"

#include <cstring>
#include <getopt.h>

// getopt_long tells each option by a number: its letter, or for an option
// with no short form a number past every letter.
static const int NoLetter = 256;

static int CodeOf(const std::vector<ProgramOption>& table, size_t i)
{
    return table[i].letter ? table[i].letter : NoLetter + int(i);
}

// The place in `table` of the option getopt_long numbered `code`, or
// table.size() for none.
static size_t OptionOf(const std::vector<ProgramOption>& table, int code)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (code != 0 && CodeOf(table, i) == code)
            return i;
    return table.size();
}

// An option as the user wrote it: "--tiles" when `typed` is a long option
// (perhaps cut short, or with "=value"), else "-t".
static std::string Spelling(const ProgramOption& option, const char* typed)
{
    if (std::strncmp(typed, "--", 2) == 0 || !option.letter)
        return std::string("--") + option.name;
    return std::string("-") + option.letter;
}

// The complaint for a long option that names none: `typed` is "--out" or
// "--bogus=3".  A name cut short to where it starts several options is
// named with them.
static std::string UnknownLong(const std::vector<ProgramOption>& table, const char* typed)
{
    const std::string given = std::string(typed).substr(0, std::strcspn(typed, "="));
    std::string starting;
    int count = 0;
    for (const ProgramOption& option : table)
        if (given.size() > 2 && std::strncmp(option.name, given.c_str() + 2, given.size() - 2) == 0)
            starting += std::string(count++ ? ", --" : "--") + option.name;
    if (count > 1)
        return "option " + given + " is ambiguous: it starts " + starting;
    return "unknown option " + given + " (see --help)";
}

std::string ReadCommandLine(int argc, char** argv, const std::vector<ProgramOption>& table, CommandLine& line)
{
    // "-" first: every file comes back in its place, as option 1, so that
    // nothing is reordered whatever POSIXLY_CORRECT says; ":" next: a
    // missing value is told from an unknown option, and nothing is printed.
    std::string letters = "-:";
    std::vector<struct option> longOptions;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].letter)
            letters += std::string(1, table[i].letter) + (table[i].value ? ":" : "");
        longOptions.push_back({ table[i].name, table[i].value ? required_argument : no_argument, nullptr,
                                CodeOf(table, i) });
    }
    longOptions.push_back({ nullptr, 0, nullptr, 0 });

    opterr = 0;
    optind = 0;   // from the start, with getopt_long's state set afresh
    int code;
    while ((code = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1) {
        if (code == 1) {
            line.files.push_back(optarg);
            continue;
        }
        // The argument just read: getopt_long is past it (and past its
        // value, when that came apart), except inside "-abc".
        const char* typed = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
        const bool complaint = code == '?' || code == ':';
        const size_t found = OptionOf(table, complaint ? optopt : code);
        if (found == table.size()) {
            // An unknown long option leaves optopt 0, an unknown letter is optopt.
            if (optopt == 0)
                return UnknownLong(table, typed);
            return std::string("unknown option -") + char(optopt) + " (see --help)";
        }
        const ProgramOption& given = table[found];
        // "--strict=yes": glibc answers '?', the BSD getopt of mingw-w64 ':'.
        if (complaint && !given.value)
            return Spelling(given, typed) + " takes no value";
        if (code == ':')
            return Spelling(given, typed) + " needs " + given.what;
        // A value left empty ("--output=", "-o ''") names nothing either.
        if (given.value && !*optarg)
            return Spelling(given, optind >= 2 && optarg == argv[optind - 1] ? argv[optind - 2] : typed) +
                   " needs " + given.what;
        line.options.emplace_back(found, given.value ? optarg : "");
    }
    // After "--", every argument is a file.
    for (int i = optind; i < argc; ++i)
        line.files.push_back(argv[i]);
    return "";
}

void PrintOptions(FILE* out, const std::vector<ProgramOption>& table)
{
    const int column = 24;
    for (const ProgramOption& option : table) {
        std::string head = option.letter ? std::string("  -") + option.letter + ", --" : "      --";
        head += option.name;
        if (option.value)
            head += std::string(" ") + option.value;
        // A head too long to leave two spaces before its help has a line of its own.
        if (int(head.size()) + 2 > column)
            head += "\n" + std::string(column, ' ');
        else
            head.resize(column, ' ');
        std::string help = option.help;
        for (size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', end + 1))
            help.insert(end + 1, std::string(column, ' '));
        std::fprintf(out, "%s%s\n", head.c_str(), help.c_str());
    }
}

int AnswerAtOnce(const CommandLine& line, const std::string& wrong, const char* program, size_t help,
                 size_t version, void (*usage)(FILE* out))
{
    for (const auto& given : line.options) {
        if (given.first == help) {
            usage(stdout);
            return 0;
        }
        if (given.first == version) {
            PrintVersion(program);
            return 0;
        }
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, wrong.c_str());
        return 1;
    }
    return -1;
}
