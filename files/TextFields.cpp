// TextFields.cpp -- the shared tokeniser and the fixed-field reader.
#include "files/TextFields.h"

#include "model/Main.h"

#include <cerrno>
#include <cstring>
#include <string>

TextScanner::TextScanner(std::istream& stream)
    : in(stream), buffer(new char[Chunk + 1])
{
    buffer[0] = 0;
    p = end = buffer.get();
}

bool TextScanner::Refill()
{
    char* data = buffer.get();
    std::size_t got = 0;
    if (in.good()) {
        in.read(data, static_cast<std::streamsize>(Chunk));
        got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            failed = true;
    }
    data[got] = 0;
    p = data;
    end = data + got;
    return got != 0;
}

TextScanner::Result TextScanner::ReadWord(char (&out)[NameSize], bool withinLine)
{
    out[0] = 0;
    for (;;) {
        while (IsSpace(*p) && !(withinLine && IsLineEnd(*p)))
            ++p;
        if (p != end)
            break;
        if (!Refill())
            return End;
    }
    if (withinLine && IsLineEnd(*p))
        return End;

    int length = 0;
    for (;;) {
        if (p == end) {
            if (!Refill())
                break;
            continue;
        }
        const char c = *p;
        if (IsSpace(c))
            break;
        if (c == 0 || length == NameMaxLength) {
            out[length] = 0;
            return c == 0 ? HasNul : TooLong;
        }
        out[length++] = c;
        ++p;
    }
    out[length] = 0;
    return Ok;
}

void TextScanner::SkipLine()
{
    // A line ends at CR LF, LF or a lone CR.
    for (;;) {
        while (p != end && !IsLineEnd(*p))
            ++p;
        if (p != end)
            break;
        if (!Refill())
            return;
    }
    const bool cr = *p++ == '\r';
    if (cr && p == end)
        Refill();
    if (cr && *p == '\n')
        ++p;
}

std::string LastErrorText()
{
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        GetLastError(), 0, text, sizeof text, nullptr);
    std::string why(text, length);
    // The system's sentences end in a full stop and a line end.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    return why.empty() ? "error " + std::to_string(GetLastError()) : why;
}

bool OpenForReading(std::ifstream& file, const char* filename, const char* kind)
{
    const std::string what = std::string("Cannot open ") + kind + ": ";
    if (!filename || !*filename) {
        ReportFailure("", what + "no file name given");
        return false;
    }
    // Look at what the name is before the stream opens it: opening a FIFO
    // or a device for reading may wait for ever, and a folder opens like a
    // file on some systems and only fails on reading.  This open never waits.
    const HANDLE probe = CreateFileA(filename, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    // A name with no device behind it (a socket) cannot be opened at all.
    if (probe == INVALID_HANDLE_VALUE) {
        ReportFailure(filename, what + (GetLastError() == ERROR_DEV_NOT_EXIST ? "not a regular file" : LastErrorText()));
        return false;
    }
    if (GetFileType(probe) != FILE_TYPE_DISK) {
        CloseHandle(probe);
        ReportFailure(filename, what + "not a regular file");
        return false;
    }
    errno = 0;
    file.open(filename, std::ios::in | std::ios::binary);
    CloseHandle(probe);
    if (!file.is_open()) {
        ReportFailure(filename, what + (errno ? std::strerror(errno) : "the file could not be opened"));
        return false;
    }
    return true;
}

bool ReadTextFields(const char* filename, const char* kind, const FieldSpec* fields, int fieldCount,
                    char (*names)[NameSize], int32_t* numbers)
{
    std::ifstream file;
    if (!OpenForReading(file, filename, kind))
        return false;

    TextScanner in(file);
    int nameIndex = 0, numberIndex = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const FieldSpec& field = fields[i];
        TextScanner::Result result;
        int64_t value = 0;
        if (field.kind == FieldKind::Name)
            result = in.ReadWord(names[nameIndex], false);
        else
            result = in.ReadNumber(INT32_MIN, INT32_MAX, value);

        if (result == TextScanner::Ok && field.kind == FieldKind::Count && value > MaxCount)
            result = TextScanner::OutOfRange;

        if (result != TextScanner::Ok) {
            std::string why = std::string("Cannot read ") + kind + ": ";
            const std::string which = "field " + std::to_string(i + 1) + " (" + field.label + ")";
            if (in.Failed())
                why += "a read error stopped it at " + which;
            else if (result == TextScanner::End)
                why += "the file ends before " + which;
            else if (result == TextScanner::NotNumber)
                why += which + " is not a number";
            else if (result == TextScanner::TooLong)
                why += which + " is longer than " + std::to_string(NameMaxLength) + " characters";
            else if (result == TextScanner::HasNul)
                why += which + " holds a NUL byte";
            else if (field.kind == FieldKind::Count && value > MaxCount)
                why += which + " is " + std::to_string(value) + ", more than " + std::to_string(MaxCount);
            else
                why += which + " is outside the 32-bit range";
            ReportFailure(filename, why);
            return false;
        }

        if (field.kind == FieldKind::Name)
            ++nameIndex;
        else
            numbers[numberIndex++] = static_cast<int32_t>(value);
    }
    return true;
}
