// The compressor of the pictures we write: zlib's inflate must give back
// every byte, whatever the data and however it is handed over, and the
// Huffman codes it makes must be complete and within deflate's limits.
#include "platform/codecs/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Inflate(const std::string& stream, size_t expected, int& result)
{
    std::string back(expected + 1, '\0');
    uLongf size = uLongf(back.size());
    result = uncompress(reinterpret_cast<Bytef*>(&back[0]), &size, reinterpret_cast<const Bytef*>(stream.data()),
                        uLong(stream.size()));
    back.resize(size);
    return back;
}

uint32_t Next(uint32_t& seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

} // namespace

TEST(Deflate, InflateGivesBackEveryByte) {
    struct Case {
        const char* name;
        size_t size;
        std::function<unsigned char(size_t i, uint32_t& seed)> byte;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, nullptr},
        {"one byte", 1, [](size_t, uint32_t&) { return 'x'; }},
        {"three bytes, less than a match", 3, [](size_t i, uint32_t&) { return char('a' + i); }},
        // Runs far longer than a match and than the window: many blocks.
        {"zeros", 3u << 20, [](size_t, uint32_t&) { return 0; }},
        // Literals only: every byte value, no code shared.
        {"noise", 300000, [](size_t, uint32_t& s) { return static_cast<unsigned char>(Next(s)); }},
        // A pattern just out of reach of a match (40,000 > 32 KB), one
        // within it, and one exactly at the farthest distance allowed.
        {"period past the window", 200000,
         [](size_t i, uint32_t& s) { return i % 40000 < 20000 ? static_cast<unsigned char>(Next(s)) : i % 40000 % 7; }},
        {"period 32768", 200000, [](size_t i, uint32_t&) { return static_cast<unsigned char>((i % 32768) * 2654435761u >> 24); }},
        {"period 1000 with a few changes", 500000,
         [](size_t i, uint32_t& s) { return Next(s) % 97 == 0 ? 0xFF : static_cast<unsigned char>(i % 1000 / 3); }},
        // Rows of a filtered picture: mostly zeros, some busy rows.
        {"picture-like", 1272973,
         [](size_t i, uint32_t& s) { return i / 2353 % 9 == 0 ? static_cast<unsigned char>(Next(s) % 5) : 0; }},
    };
    for (const Case& c : cases) {
        uint32_t seed = 7;
        std::string data(c.size, '\0');
        for (size_t i = 0; i < c.size; i++)
            data[i] = char(c.byte(i, seed));
        // Whole, and in pieces of awkward sizes: a piece of 1, pieces that
        // straddle the window's refills, and one larger than the window.
        for (size_t piece : {size_t(0), size_t(1), size_t(4099), size_t(65536), size_t(100000)}) {
            if (piece == 1 && c.size > 300000)
                continue;
            std::string stream;
            {
                DeflateWriter deflater(stream);
                const size_t step = piece ? piece : std::max<size_t>(c.size, 1);
                for (size_t at = 0; at < c.size; at += step)
                    deflater.Write(reinterpret_cast<const unsigned char*>(data.data()) + at, std::min(step, c.size - at));
                deflater.Finish();
            }
            int result = Z_OK;
            const std::string back = Inflate(stream, c.size, result);
            ASSERT_EQ(result, Z_OK) << c.name << ", pieces of " << piece;
            ASSERT_TRUE(back == data) << c.name << ", pieces of " << piece;
            if (c.size == 3u << 20) {
                EXPECT_LT(stream.size(), c.size / 250) << "zeros compress";
            }
        }
    }
}

TEST(Deflate, HuffmanCodesAreCompleteAndWithinTheirLimit) {
    // Fibonacci frequencies make the deepest optimal code there is: 30
    // symbols would need 29 bits.  Also a code of a few symbols, one of a
    // single symbol, and one with none.
    std::vector<uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (size_t i = 2; i < fibonacci.size(); i++)
        fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    struct Case {
        std::vector<uint32_t> freq;
        int limit;
    };
    const std::vector<Case> cases = {
        {fibonacci, 15},
        {std::vector<uint32_t>(fibonacci.begin(), fibonacci.begin() + 19), 7},
        {{5, 0, 9, 0, 0, 1}, 15},
        {{0, 0, 42}, 7},
        {{0, 0, 0, 0}, 15},
    };
    for (const Case& c : cases) {
        const int n = int(c.freq.size());
        std::vector<unsigned char> lengths(c.freq.size(), 99);
        HuffmanCodeLengths(c.freq.data(), n, c.limit, lengths.data());
        // Complete: the code space 2^-length of the codes sums to exactly 1.
        uint64_t space = 0;
        int codes = 0;
        for (int s = 0; s < n; s++) {
            ASSERT_LE(lengths[s], c.limit) << "symbol " << s;
            if (c.freq[s] > 0) {
                ASSERT_GT(lengths[s], 0) << "symbol " << s << " occurs";
            }
            if (lengths[s] > 0) {
                space += uint64_t(1) << (c.limit - lengths[s]);
                codes++;
            }
        }
        EXPECT_EQ(space, uint64_t(1) << c.limit) << n << " symbols";
        EXPECT_GE(codes, 2);
        // A more frequent symbol never has the longer code.
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                if (c.freq[a] > c.freq[b] && c.freq[b] > 0) {
                    EXPECT_LE(lengths[a], lengths[b]) << "symbols " << a << " and " << b;
                }
    }
}
