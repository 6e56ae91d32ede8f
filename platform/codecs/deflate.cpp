// deflate.cpp -- a greedy deflate compressor in a zlib wrapper (RFC 1950,
// RFC 1951).
//
// Bytes are gathered in a window of 64 KB: the 32 KB that matches may
// reach back into, and what comes next.  At each position the four bytes
// there are hashed; if the last position with the same hash begins with the
// same four bytes and lies within 32 KB, the match is taken as long as it
// goes (up to 258), otherwise the byte is a literal.  Positions inside a
// match are not hashed, but one 64 bytes before its end: a run of zeros
// costs two lookups every 258 bytes.
// Each block of up to 8,192 literals and matches gets Huffman codes made for
// it (a dynamic block), so flat pictures and busy ones both come out small.
#include "platform/codecs/deflate.h"

#include "platform/codecs/vectorunit.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr size_t WINDOW = 32768;          // how far back a match may reach
constexpr size_t MIN_MATCH = 4;           // what the hash sees
constexpr size_t MAX_MATCH = 258;
constexpr size_t LOOKAHEAD = MAX_MATCH + 8;   // bytes past a position that a match may read
constexpr size_t RUN_DISTANCE = 64;       // how far back a long match goes on (Compress)
constexpr int HASH_BITS = 13;
constexpr size_t MAX_TOKENS = 8192;      // literals and matches in one block
constexpr int END_OF_BLOCK = 256;
constexpr int MAX_CODE_BITS = 15;         // the longest Huffman code deflate allows
constexpr int MAX_LENGTH_CODE_BITS = 7;   // and for the code lengths' own code

// A token is a literal byte (below 256), or a match: its distance times 512
// plus its length (3 to 258).
constexpr uint32_t MATCH_SHIFT = 9;

uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Hash(uint32_t fourBytes)
{
    return (fourBytes * 2654435761u) >> (32 - HASH_BITS);
}

// How many bytes from a and b agree, up to `limit`; the first four are
// known to.
size_t MatchLength(const unsigned char* a, const unsigned char* b, size_t limit)
{
    size_t n = MIN_MATCH;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time: the lowest differing bit of the two words is in
    // the first differing byte.
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + size_t(__builtin_ctzll(x ^ y)) / 8;
        n += 8;
    }
#endif
    while (n < limit && a[n] == b[n])
        n++;
    return n;
}

// The symbols of a match's length (257 to 285) and distance (0 to 29), with
// the extra bits that follow each.
struct Symbol {
    int code;
    int extraBits;
    uint32_t extra;
};

// The place of the highest bit set in v (not 0).
int HighBit(uint32_t v)
{
    return 31 - __builtin_clz(v);
}

Symbol LengthSymbol(uint32_t length)
{
    const uint32_t l = length - 3;
    if (l < 8)
        return {int(257 + l), 0, 0};
    if (length == 258)
        return {285, 0, 0};
    const int b = HighBit(l);   // 3 to 7
    const int extraBits = b - 2;
    const uint32_t step = (l >> extraBits) & 3;
    return {int(257 + 4 * (b - 1) + step), extraBits, l - ((4 + step) << extraBits)};
}

Symbol DistanceSymbol(uint32_t distance)
{
    const uint32_t d = distance - 1;
    if (d < 4)
        return {int(d), 0, 0};
    const int b = HighBit(d);   // 2 to 14
    const int extraBits = b - 1;
    const uint32_t half = (d >> extraBits) & 1;
    return {int(2 * b + half), extraBits, d - ((2 + half) << extraBits)};
}

// The canonical codes of deflate for the given lengths, bit-reversed,
// since deflate sends a code's first bit first into the lowest bit.
void Codes(const unsigned char* lengths, int count, uint16_t* codes)
{
    int perLength[MAX_CODE_BITS + 1] = {};
    for (int s = 0; s < count; s++)
        perLength[lengths[s]]++;
    perLength[0] = 0;
    uint32_t next[MAX_CODE_BITS + 1] = {};
    uint32_t code = 0;
    for (int len = 1; len <= MAX_CODE_BITS; len++) {
        code = (code + uint32_t(perLength[len - 1])) << 1;
        next[len] = code;
    }
    for (int s = 0; s < count; s++) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        uint32_t c = next[len]++, reversed = 0;
        for (int b = 0; b < len; b++, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// zlib's checksum (Adler-32) of `size` more bytes: a, one plus the sum of
// the bytes, and b, the sum of every a along the way, both modulo 65521.
// Over a piece of n bytes, b gains n times the a it started with and each
// byte times the number of bytes from it to the end of the piece.  Pieces
// are short enough (5,552 bytes) that those sums fit 32 bits, and the loop
// has no dependence from one byte to the next: vector code.
WIDEST_VECTOR_UNIT uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t size)
{
    constexpr uint32_t MOD = 65521;
    constexpr size_t PIECE = 5552;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        const uint32_t n = uint32_t(std::min(size, PIECE));
        uint32_t sum = 0, weighted = 0;
        for (uint32_t i = 0; i < n; i++) {
            sum += data[i];
            weighted += (n - i) * uint32_t(data[i]);
        }
        b = uint32_t((b + uint64_t(a) * n + weighted) % MOD);
        a = (a + sum) % MOD;
        data += n;
        size -= n;
    }
    return b << 16 | a;
}

// The order in which a dynamic block sends the code lengths' code.
const unsigned char lengthCodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The code lengths of a dynamic block's two codes, as deflate sends them:
// one sequence, its runs shortened (16 repeats the last length 3 to 6
// times, 17 and 18 give 3 to 10 and 11 to 138 zeros), each symbol of it in
// a third code of its own.
struct LengthRuns {
    struct Run { unsigned char symbol, extra; };
    Run runs[286 + 30];
    int count = 0;
    unsigned char lengths[19];   // the third code
    uint16_t codes[19] = {};
    int sent = 19;               // how many of its lengths are sent, in lengthCodeOrder

    LengthRuns(const unsigned char* all, int total)
    {
        for (int i = 0; i < total;) {
            const unsigned char v = all[i];
            int run = 1;
            while (i + run < total && all[i + run] == v)
                run++;
            i += run;
            if (v == 0) {
                for (; run >= 11; run -= std::min(run, 138))
                    runs[count++] = {18, static_cast<unsigned char>(std::min(run, 138) - 11)};
                if (run >= 3) {
                    runs[count++] = {17, static_cast<unsigned char>(run - 3)};
                    run = 0;
                }
            } else {
                runs[count++] = {v, 0};
                for (run--; run >= 3; run -= std::min(run, 6))
                    runs[count++] = {16, static_cast<unsigned char>(std::min(run, 6) - 3)};
            }
            for (; run > 0; run--)
                runs[count++] = {v, 0};
        }
        uint32_t freq[19] = {};
        for (int r = 0; r < count; r++)
            freq[runs[r].symbol]++;
        HuffmanCodeLengths(freq, 19, MAX_LENGTH_CODE_BITS, lengths);
        Codes(lengths, 19, codes);
        while (sent > 4 && lengths[lengthCodeOrder[sent - 1]] == 0)
            sent--;
    }
};

const int runExtraBits[3] = {2, 3, 7};   // after the symbols 16, 17 and 18

// The extra bits after each length symbol (257 to 285) and distance symbol.
int LengthExtraBits(int symbol)
{
    return symbol < 265 || symbol == 285 ? 0 : (symbol - 261) / 4;
}
int DistanceExtraBits(int symbol)
{
    return symbol < 4 ? 0 : symbol / 2 - 1;
}

// Bits into memory made ready for them, first bit lowest, four bytes at a
// time.
struct BitSink {
    unsigned char* at;
    uint64_t bits;
    int count;

    void Put(uint32_t value, int n)   // n up to 32
    {
        bits |= uint64_t(value) << count;
        count += n;
        if (count >= 32) {
            const unsigned char word[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                           static_cast<unsigned char>(bits >> 16),
                                           static_cast<unsigned char>(bits >> 24)};
            std::memcpy(at, word, 4);
            at += 4;
            bits >>= 32;
            count -= 32;
        }
    }
};

} // namespace

void HuffmanCodeLengths(const uint32_t* freq, int count, int limit, unsigned char* lengths)
{
    std::pair<uint32_t, int> used[286];   // (frequency, symbol), rarest first
    int n = 0;
    for (int s = 0; s < count; s++)
        if (freq[s] > 0)
            used[n++] = {freq[s], s};
    for (int s = 0; n < 2; s++)
        if (freq[s] == 0)
            used[n++] = {1, s};
    std::sort(used, used + n);

    // The lengths of a minimal code, worked out in place over the sorted
    // weights (Moffat and Katajainen): first each pair's parent, then the
    // depth of the inner nodes, then of the leaves, rarest deepest.
    uint32_t a[286];
    for (int i = 0; i < n; i++)
        a[i] = used[i].first;
    a[0] += a[1];
    int root = 0, leaf = 2;
    for (int next = 1; next < n - 1; next++) {
        if (leaf >= n || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; next--)
        a[next] = a[a[next]] + 1;
    int available = 1, usedAtDepth = 0, depth = 0, next = n - 1;
    root = n - 2;
    while (available > 0) {
        while (root >= 0 && int(a[root]) == depth) {
            usedAtDepth++;
            root--;
        }
        while (available > usedAtDepth) {
            a[next--] = uint32_t(depth);
            available--;
        }
        available = 2 * usedAtDepth;
        depth++;
        usedAtDepth = 0;
    }

    // Codes longer than the limit: each pair at the deepest level becomes
    // one code a level up, and a shorter code splits in two to make room,
    // which keeps the code complete (the way JPEG limits its codes).
    int perLength[288] = {};
    for (int i = 0; i < n; i++)
        perLength[a[i]]++;
    for (int len = n; len > limit; len--) {
        while (perLength[len] > 0) {
            int shorter = len - 2;
            while (perLength[shorter] == 0)
                shorter--;
            perLength[len] -= 2;
            perLength[len - 1]++;
            perLength[shorter + 1] += 2;
            perLength[shorter]--;
        }
    }
    std::memset(lengths, 0, size_t(count));
    int i = 0;
    for (int len = limit; len >= 1; len--)
        for (int k = 0; k < perLength[len]; k++)
            lengths[used[i++].second] = static_cast<unsigned char>(len);
}

DeflateWriter::DeflateWriter(std::string& out)
    : out(out), window(2 * WINDOW), head(size_t(1) << HASH_BITS, -1), tokens(MAX_TOKENS)
{
    // The zlib header: deflate with a 32 KB window, fastest level.
    out.push_back(char(0x78));
    out.push_back(char(0x01));
}

void DeflateWriter::Write(const unsigned char* data, size_t size)
{
    adler = Adler32(adler, data, size);
    while (size > 0) {
        const size_t n = std::min(size, window.size() - filled);
        std::memcpy(window.data() + filled, data, n);
        filled += n;
        data += n;
        size -= n;
        if (filled == window.size()) {
            Compress(false);
            Slide();
        }
    }
}

void DeflateWriter::Finish()
{
    Compress(true);
    WriteBlock(true);
    FlushBits();
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(adler >> shift));
}

// Compresses what the window holds: all of it when finishing, otherwise
// up to the last bytes, which a match starting before them may need.
void DeflateWriter::Compress(bool finishing)
{
    const unsigned char* w = window.data();
    size_t p = position;
    const size_t end = finishing ? filled : filled - LOOKAHEAD;
    while (p < end) {
        if (filled - p < MIN_MATCH) {
            Literal(w[p++]);
            continue;
        }
        const uint32_t four = Load32(w + p);
        int32_t& slot = head[Hash(four)];
        const int32_t candidate = slot;
        slot = int32_t(p);
        if (candidate >= 0 && p - size_t(candidate) <= WINDOW && Load32(w + candidate) == four) {
            const size_t length = MatchLength(w + p, w + candidate, std::min(MAX_MATCH, filled - p));
            Match(int(length), int(p - size_t(candidate)));
            p += length;
            // A position near the match's end is hashed too, so that the
            // next match is looked for among the nearest bytes and a run
            // goes on at a short distance with few extra bits.  Not the last
            // position: a run at distance 1 makes a decoder copy each byte
            // from the one it has just written, which zlib's inflate does
            // several times slower (a picture of ours took 1.7 ms more to
            // read); from 64 bytes back it is as fast as from farther.
            if (length > RUN_DISTANCE)
                head[Hash(Load32(w + p - RUN_DISTANCE))] = int32_t(p - RUN_DISTANCE);
        } else {
            Literal(w[p++]);
        }
    }
    position = p;
}

// Keeps the last 32 KB before the next position and what follows it, at
// the start of the window, to make room for more.
void DeflateWriter::Slide()
{
    const size_t shift = position - WINDOW;
    std::memmove(window.data(), window.data() + shift, filled - shift);
    position -= shift;
    filled -= shift;
    for (int32_t& h : head)
        h = h >= int32_t(shift) ? h - int32_t(shift) : -1;
}

void DeflateWriter::Literal(unsigned char byte)
{
    litFreq[byte]++;
    tokens[tokenCount++] = byte;
    if (tokenCount == MAX_TOKENS)
        WriteBlock(false);
}

void DeflateWriter::Match(int length, int distance)
{
    litFreq[LengthSymbol(uint32_t(length)).code]++;
    distFreq[DistanceSymbol(uint32_t(distance)).code]++;
    tokens[tokenCount++] = uint32_t(distance) << MATCH_SHIFT | uint32_t(length);
    if (tokenCount == MAX_TOKENS)
        WriteBlock(false);
}

// The block's tokens with Huffman codes made for them.
void DeflateWriter::WriteBlock(bool last)
{
    litFreq[END_OF_BLOCK]++;
    unsigned char litLengths[286], distLengths[30];
    HuffmanCodeLengths(litFreq, 286, MAX_CODE_BITS, litLengths);
    HuffmanCodeLengths(distFreq, 30, MAX_CODE_BITS, distLengths);
    int litCount = 286, distCount = 30;
    while (litCount > 257 && litLengths[litCount - 1] == 0)
        litCount--;
    while (distCount > 1 && distLengths[distCount - 1] == 0)
        distCount--;
    unsigned char all[286 + 30];
    std::memcpy(all, litLengths, size_t(litCount));
    std::memcpy(all + litCount, distLengths, size_t(distCount));
    const LengthRuns header(all, litCount + distCount);

    // The block's exact size, so that the bits go straight into `out`.
    uint64_t size = 3 + 14 + 3 * uint64_t(header.sent);
    for (int r = 0; r < header.count; r++) {
        const int s = header.runs[r].symbol;
        size += header.lengths[s] + (s >= 16 ? runExtraBits[s - 16] : 0);
    }
    for (int s = 0; s < 286; s++)
        size += uint64_t(litFreq[s]) * uint32_t(litLengths[s] + (s > END_OF_BLOCK ? LengthExtraBits(s) : 0));
    for (int s = 0; s < 30; s++)
        size += uint64_t(distFreq[s]) * uint32_t(distLengths[s] + DistanceExtraBits(s));
    const size_t start = out.size();
    out.resize(start + size_t((uint64_t(bitCount) + size + 31) / 32 * 4));
    BitSink sink = {reinterpret_cast<unsigned char*>(&out[start]), bits, bitCount};

    sink.Put(last ? 1 : 0, 1);
    sink.Put(2, 2);   // a block with codes of its own
    sink.Put(uint32_t(litCount - 257), 5);
    sink.Put(uint32_t(distCount - 1), 5);
    sink.Put(uint32_t(header.sent - 4), 4);
    for (int i = 0; i < header.sent; i++)
        sink.Put(header.lengths[lengthCodeOrder[i]], 3);
    for (int r = 0; r < header.count; r++) {
        const int s = header.runs[r].symbol;
        sink.Put(header.codes[s], header.lengths[s]);
        if (s >= 16)
            sink.Put(header.runs[r].extra, runExtraBits[s - 16]);
    }

    uint16_t litCodes[286] = {}, distCodes[30] = {};
    Codes(litLengths, 286, litCodes);
    Codes(distLengths, 30, distCodes);
    for (size_t i = 0; i < tokenCount; i++) {
        const uint32_t t = tokens[i];
        if (t < 256) {
            sink.Put(litCodes[t], litLengths[t]);
            continue;
        }
        const Symbol len = LengthSymbol(t & ((1u << MATCH_SHIFT) - 1));
        const Symbol dist = DistanceSymbol(t >> MATCH_SHIFT);
        sink.Put(litCodes[len.code] | len.extra << litLengths[len.code], litLengths[len.code] + len.extraBits);
        sink.Put(distCodes[dist.code] | dist.extra << distLengths[dist.code], distLengths[dist.code] + dist.extraBits);
    }
    sink.Put(litCodes[END_OF_BLOCK], litLengths[END_OF_BLOCK]);

    // Whole words went out; the bits short of one wait for the next block.
    out.resize(size_t(sink.at - reinterpret_cast<unsigned char*>(&out[0])));
    bits = sink.bits;
    bitCount = sink.count;
    tokenCount = 0;
    std::memset(litFreq, 0, sizeof litFreq);
    std::memset(distFreq, 0, sizeof distFreq);
}

// The last bits, the rest of their byte zero.
void DeflateWriter::FlushBits()
{
    for (; bitCount > 0; bitCount -= 8, bits >>= 8)
        out.push_back(char(bits));
    bitCount = 0;
    bits = 0;
}
