// TextFields.cpp -- the shared tokeniser and the fixed-field reader.
#include "files/TextFields.h"

#include <string>

// Splits a byte source into words and lines through one reused buffer, and reads fixed lists of
// fields with it. The scanning methods move p towards end and call Refill when they meet; Refill
// overwrites the buffer, so whatever is still needed from it must be copied or counted first.
// ReadTextFields runs one scanner over its field list, stops at the first bad field and lets
// FieldProblem word the reason. The buffer starts empty, so nothing is read from the source until
// the first token is asked for.
TextScanner::TextScanner(TextSource& stream, bool countLines)
    : in(stream), buffer(new char[Chunk + 1]), countLines(countLines)
{
    buffer[0] = 0;
    p = end = counted = buffer.get();
}

bool TextScanner::Refill()
{
    // The old chunk's line ends must be counted before its bytes are overwritten.
    if (countLines)
        CountLines(end);
    char* data = buffer.get();
    consumedBefore += end - data;
    std::size_t got = 0;
    // A chunk, or what is left: a pipe may hand over less at a time.  Once
    // the source has ended it is not asked again (a terminal would wait).
    while (got < Chunk && !failed && !ended) {
        // An error after some bytes have arrived still hands those out; the next Refill then reads
        // nothing and returns false.
        const long long n = in.Read(data + got, Chunk - got);
        failed = n < 0;
        ended = n == 0;
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    // This zero is neither a space nor a digit, so scans stop here without a bounds test. A real
    // NUL in the data looks the same, and only comparing p with end tells them apart.
    data[got] = 0;
    p = counted = data;
    end = data + got;
    return got != 0;
}

// Counts a CR at once and skips an LF right after it: "a\r\nb\rc" adds two lines, not three.
// afterCR outlives the chunk, so a CR LF split between two chunks still counts once.
void TextScanner::CountLines(const char* upTo)
{
    for (; counted < upTo; ++counted) {
        const char c = *counted;
        if (c == '\r' || (c == '\n' && !afterCR))
            ++line;
        afterCR = c == '\r';
    }
}

int TextScanner::Line()
{
    // Counting resumes at counted, so asking twice adds nothing twice.
    CountLines(p);
    return line;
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
        // The word goes on in the next chunk; its first part is already in out. If the data ends
        // here instead, the word is complete and Ok.
        if (p == end) {
            if (!Refill())
                break;
            continue;
        }
        const char c = *p;
        if (IsSpace(c))
            break;
        // The space test comes first, so 254 characters followed by a space are Ok and a 255th
        // gives TooLong. p stays on the offending byte, which keeps Line() on the word's line.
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
    // A CR that ends the chunk may have its LF in the next one. At the end of the data Refill
    // leaves a zero at p, so the test below stays valid.
    if (cr && p == end)
        Refill();
    if (cr && *p == '\n')
        ++p;
}

std::string FieldProblem(TextScanner& in, TextScanner::Result result, int field, const char* label,
                         int64_t value, int64_t max)
{
    const std::string which = "field " + std::to_string(field) + " (" + label + ")";
    // Tested before End, because a read error also makes the scanner return End.
    if (in.Failed())
        return "a read error stopped it at " + which;
    if (result == TextScanner::End)
        return "the file ends before " + which;

    std::string why = "line " + std::to_string(in.Line()) + ": " + which;
    switch (result) {
    case TextScanner::NotNumber:
        return why + " is not a number";
    case TextScanner::TooLong:
        return why + " is longer than " + std::to_string(NameMaxLength) + " characters";
    case TextScanner::HasNul:
        return why + " holds a NUL byte";
    default:
        // A count of 70000 is told as "is 70000, more than 65535". With max 0 the number itself
        // did not fit 32 bits and value was never set, so it is not quoted.
        if (max != 0 && value > max)
            return why + " is " + std::to_string(value) + ", more than " + std::to_string(max);
        return why + " is outside the 32-bit range";
    }
}

ReadResult ReadTextFields(TextSource& stream, const char* name, const char* kind, const FieldSpec* fields,
                          int fieldCount, char (*names)[NameSize], int32_t* numbers)
{
    TextScanner in(stream, true);
    int nameIndex = 0, numberIndex = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const FieldSpec& field = fields[i];
        TextScanner::Result result;
        int64_t value = 0;
        if (field.kind == FieldKind::Name)
            result = in.ReadWord(names[nameIndex], false);
        else
            result = in.ReadNumber(INT32_MIN, INT32_MAX, value);

        // Counts are read with the full 32-bit range and checked here, so that value holds the
        // number for the message.
        const bool tooMany = result == TextScanner::Ok && field.kind == FieldKind::Count && value > MaxCount;
        if (result != TextScanner::Ok || tooMany) {
            if (tooMany)
                result = TextScanner::OutOfRange;
            ReadResult failed = ReadFailed(name, std::string("Cannot read ") + kind + ": " +
                                                     FieldProblem(in, result, i + 1, field.label, value,
                                                                  tooMany ? MaxCount : 0));
            failed.field = i + 1;
            // The file's end, or a read error, stands on no line.
            if (!in.Failed() && result != TextScanner::End)
                failed.line = in.Line();
            return failed;
        }

        // Names and numbers advance separately: a Name, a Count and a Name fill names[0],
        // numbers[0] and names[1]. The caller's arrays must have room for each kind.
        if (field.kind == FieldKind::Name)
            ++nameIndex;
        else
            numbers[numberIndex++] = static_cast<int32_t>(value);
    }
    return ReadOk(name);
}
