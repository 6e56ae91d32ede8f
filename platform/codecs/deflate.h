// deflate.h -- a fast compressor for the pictures the program writes: a
// zlib stream (deflate in the zlib wrapper), what a PNG's image data holds.
//
// zlib's own compressor at its fastest level took most of a levelrender run
// and a quarter of a megabyte of fresh memory for its tables; libdeflate's
// is slower still on these pictures.  The render benchmark keeps timing
// levelrender built with each of them (bench/render_bench.cpp).  Drawn
// pictures, once filtered, are long runs of zeros and repeated rows: a
// greedy matcher with one candidate a position finds nearly all of it, in
// tables of 128 KB.  Any inflater reads the result; zlib's reads it back in
// the tests.  Knows nothing of pictures: it compresses bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lengths of a Huffman code for `count` (at most 286) symbols of the
// given frequencies, none longer than `limit` bits: deflate allows 15, and 7
// for the code that sends the others' lengths.  Symbols that never occur get
// none; at least two get one, so that every code is complete (a decoder may
// refuse a code of one symbol).
void HuffmanCodeLengths(const uint32_t* freq, int count, int limit, unsigned char* lengths);

class DeflateWriter {
public:
    // The stream goes to the end of `out`, which keeps what it holds.
    explicit DeflateWriter(std::string& out);

    // Bytes to compress, in pieces of any size.
    void Write(const unsigned char* data, size_t size);
    // The last of the data: the final block and the checksum.
    void Finish();

private:
    void Compress(bool finishing);
    void Slide();
    void Literal(unsigned char byte);
    void Match(int length, int distance);
    void WriteBlock(bool last);
    void FlushBits();

    std::string& out;
    std::vector<unsigned char> window;   // the last 32 KB compressed, then what is still to come
    size_t position = 0;                 // the next byte to compress, in `window`
    size_t filled = 0;                   // bytes of `window` that hold data
    std::vector<int32_t> head;           // hash of 4 bytes -> where they last began, in `window`; -1 for none
    std::vector<uint32_t> tokens;        // the current block: literals and matches (deflate.cpp says how)
    size_t tokenCount = 0;
    uint32_t litFreq[286] = {};          // how often each literal/length symbol occurs in the block
    uint32_t distFreq[30] = {};          // and each distance symbol
    uint32_t adler = 1;                  // zlib's checksum of every byte written
    uint64_t bits = 0;                   // output bits not yet whole bytes, first bit lowest
    int bitCount = 0;
};
