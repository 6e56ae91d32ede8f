// TextFields.h -- the tokeniser shared by the level, tile-set and animation
// readers.
//
// All three formats are words and signed decimal numbers separated by white
// space (blank, tab, line feed, vertical tab, form feed, carriage return).
// TextScanner reads them from a source in fixed chunks, so memory stays the
// same whatever the size of the file, and a token may straddle two chunks.
// ReadTextFields reads the fixed field lists of the tile-set and animation
// files on top of it and says which line and field was wrong.  Opening a
// file, and the system's words for what went wrong, are in OpenFile.h.
#pragma once

#include "files/TextSource.h"
#include "model/Report.h"

#include <cstddef>
#include <cstdint>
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

    // With `countLines`, Line() can say where a token stands.
    TextScanner(TextSource& in, bool countLines);
    // Counting costs time on every chunk; the level reader, which names no
    // line past the first, stops once it has read its header.
    void StopCountingLines() { countLines = false; }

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
    // The level reader's fast path: reads `count` numbers of -32768 ... 32767
    // when every one is well formed and lies whole in the bytes already
    // buffered.  Otherwise it reads nothing and returns false, and the caller
    // reads the same numbers one by one with ReadNumber, which crosses chunk
    // edges and says what went wrong.
    inline bool ReadShorts(short* out, int count);
    // True when the source reported a read error (not just its end).
    bool Failed() const { return failed; }
    // The line the next byte to read stands on, from 1.  A line ends at
    // CR LF, LF or a lone CR.  Only while lines are counted.
    int Line();
    // Bytes taken from the source and consumed so far.
    long long Offset() const { return consumedBefore + (p - buffer.get()); }

private:
    static constexpr std::size_t Chunk = 64 * 1024;

    static bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4u; }
    static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
    // Replaces the buffer, all of which has been consumed, with the next
    // chunk.  False at the end of the data.
    bool Refill();
    // Counts the line ends between `counted` and `upTo`.
    void CountLines(const char* upTo);

    TextSource& in;
    std::unique_ptr<char[]> buffer;   // Chunk bytes and a zero after the last one read
    const char* p;                    // next byte to read
    const char* end;                  // one past the last byte read; *end is 0
    bool failed = false;
    bool ended = false;               // the source said it has no more
    long long consumedBefore = 0;     // bytes of the chunks before this one

    bool countLines;
    const char* counted;              // line ends before this byte are in `line`
    int line = 1;
    bool afterCR = false;             // the last byte counted was a CR
};

// The number readers are the level reader's inner loop, so they live here
// where the compiler can inline them.  The zero stored after the buffered
// bytes stops every scan at the buffer's end without a bounds test per
// character.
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

inline bool TextScanner::ReadShorts(short* out, int count)
{
    // A number that reaches the buffer's end might go on in the next chunk,
    // and anything unusual (a lone sign, a letter, a run of zeros past the
    // range) is left to ReadNumber: either way, give up before moving p.
    const char* q = p;
    for (int i = 0; i < count; ++i) {
        while (IsSpace(*q))
            ++q;
        const bool negative = *q == '-';
        q += *q == '-' || *q == '+';
        unsigned digit = static_cast<unsigned char>(*q) - static_cast<unsigned>('0');
        if (digit >= 10)
            return false;
        unsigned magnitude = 0;
        do {
            magnitude = magnitude * 10 + digit;
            if (magnitude > 32768u)
                return false;
            digit = static_cast<unsigned char>(*++q) - static_cast<unsigned>('0');
        } while (digit < 10);
        if (q == end || magnitude > 32767u + negative)
            return false;
        out[i] = static_cast<short>(negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude));
    }
    p = q;
    return true;
}

// How a token that could not be taken is told: "line 2: field 6 (bottom) is
// not a number", "the file ends before field 9 (types)".  `field` counts
// from 1; `value` is the number read for an OutOfRange above `max`.
std::string FieldProblem(TextScanner& in, TextScanner::Result result, int field, const char* label,
                         int64_t value = 0, int64_t max = 0);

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

// Reads `fieldCount` fields from `in`: names into names[0], names[1] ...
// and numbers (counts included) into numbers[0], numbers[1] ... in the order
// they come.  Nothing after the last field is read.  A source that ends
// early or holds a field that is not what it should be fails ("Cannot read
// tile set: line 2: field 5 (top) is not a number") under the name `name`;
// the arrays may then hold partial values and must not be used.
ReadResult ReadTextFields(TextSource& in, const char* name, const char* kind, const FieldSpec* fields,
                          int fieldCount, char (*names)[NameSize], int32_t* numbers);
