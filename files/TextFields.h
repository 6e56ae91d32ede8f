// TextFields.h -- the tokeniser shared by the level, tile-set and animation
// readers.
//
// All three formats are words and signed decimal numbers separated by white
// space (blank, tab, line feed, vertical tab, form feed, carriage return).
// TextScanner reads them from a stream in fixed chunks, so memory stays the
// same whatever the size of the file, and a token may straddle two chunks.
// ReadTextFields reads the fixed field lists of the tile-set and animation
// files on top of it and reports the file and the field that was wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

// Names are 255-byte buffers: at most 254 characters and a terminating zero.
constexpr int NameSize = 255;
constexpr int NameMaxLength = NameSize - 1;

class TextScanner {
public:
    enum Result {
        Ok,
        End,          // no token before the end of the file (or of the line)
        NotNumber,    // a number was due and something else stands there
        OutOfRange,   // a number outside the range asked for
        TooLong,      // a word of more than 254 characters
        HasNul        // a word holding a NUL byte
    };

    explicit TextScanner(std::istream& in);

    // Reads one word into `out`.  With `withinLine` the word must start
    // before the end of the line, which is left unread; End if there is none.
    Result ReadWord(char (&out)[NameSize], bool withinLine);
    // Skips everything up to and including the end of the line: CR LF, LF
    // or a lone CR.
    void SkipLine();
    // Reads an optional "+" or "-" and one or more digits; the number ends
    // at the first character that is not a digit, which is left unread.
    // Its value must lie within [min, max]; on any result but Ok the
    // position is unspecified and reading should stop.
    inline Result ReadNumber(int64_t min, int64_t max, int64_t& value);
    // True when the stream reported a read error (not just its end).
    bool Failed() const { return failed; }

private:
    static constexpr std::size_t Chunk = 64 * 1024;

    static bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4u; }
    static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
    // Replaces the buffer, all of which has been consumed, with the next
    // chunk.  False at the end of the data.
    bool Refill();

    std::istream& in;
    std::unique_ptr<char[]> buffer;   // Chunk bytes and a zero after the last one read
    const char* p;                    // next byte to read
    const char* end;                  // one past the last byte read; *end is 0
    bool failed = false;
};

// The number reader is the level reader's inner loop, so it lives here where
// the compiler can inline it.  The zero stored after the buffered bytes stops
// every scan at the buffer's end without a bounds test per character.
inline TextScanner::Result TextScanner::ReadNumber(int64_t min, int64_t max, int64_t& value)
{
    for (;;) {
        while (IsSpace(*p))
            ++p;
        if (p != end)
            break;
        if (!Refill())
            return End;
    }

    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        if (p == end && !Refill())
            return NotNumber;
    }

    // Accumulate while the magnitude fits; leading zeros cost nothing.
    const uint64_t limit = negative ? static_cast<uint64_t>(-min) : static_cast<uint64_t>(max);
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (;;) {
        const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (digit < 10) {
            magnitude = magnitude * 10 + digit;
            if (magnitude > limit)
                return OutOfRange;
            anyDigit = true;
            ++p;
            continue;
        }
        if (p == end && Refill())
            continue;
        break;
    }
    if (!anyDigit)
        return NotNumber;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return Ok;
}

// Opens `filename` for reading.  A file that cannot be opened, or that is
// not a regular file (a folder, a FIFO, a device, a socket), is reported as
// "Cannot open <kind>: <why>" and false returned; it never waits.
bool OpenForReading(std::ifstream& file, const char* filename, const char* kind);

// The system's words for the last error (GetLastError), without the
// trailing full stop: "Permission denied".
std::string LastErrorText();

// The fields of a tile-set or animation file.
enum class FieldKind {
    Name,     // a word of at most 254 characters
    Number,   // a signed 32-bit number
    Count     // a signed 32-bit number of at most 65535
};
struct FieldSpec {
    FieldKind kind;
    const char* label;
};
constexpr int32_t MaxCount = 65535;

// Reads `fieldCount` fields from the file: names into names[0], names[1] ...
// and numbers (counts included) into numbers[0], numbers[1] ... in the order
// they come.  Nothing after the last field is read.  A file that cannot be
// opened, ends early, or holds a field that is not what it should be is
// reported ("Cannot read tile set: field 5 (top) is not a number") and false
// is returned; the arrays may then hold partial values and must not be used.
bool ReadTextFields(const char* filename, const char* kind, const FieldSpec* fields, int fieldCount,
                    char (*names)[NameSize], int32_t* numbers);
