// TextSource.h -- where a reader's bytes come from: an open file (a level,
// a tile set, standard input, a pipe) or text in memory.
//
// The readers take their bytes in chunks through this small interface
// rather than through the C++ streams, whose start-up (the locale and its
// facets) cost the editor and the renderer half a megabyte of memory and
// more time than reading a level.  Seeking is optional: a pipe cannot.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

class TextSource {
public:
    virtual ~TextSource() = default;
    // Up to `size` bytes into `out`: how many were read, 0 at the end, and
    // -1 on a read error.
    virtual long long Read(char* out, std::size_t size) = 0;
    // The bytes from here to the end, or -1 when that cannot be known (a pipe).
    virtual long long Remaining() { return -1; }
    // Back to where reading began; false when the source cannot go back.
    virtual bool Rewind() { return false; }
};

// An open C file, read without a buffer of its own (the readers have one).
class FileText : public TextSource {
public:
    FileText() = default;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText() override;

    // Reads `file` from where it stands; with `owned`, closes it at the end.
    void Attach(std::FILE* file, bool owned);

    long long Read(char* out, std::size_t size) override;
    long long Remaining() override;
    bool Rewind() override;

private:
    std::FILE* file = nullptr;
    bool owned = false;
    long long start = -1;   // where reading began, or -1 for a source that cannot seek
};

// Text held in memory.  A source that cannot seek stands in for a pipe.
class TextInMemory : public TextSource {
public:
    explicit TextInMemory(std::string text, bool seekable = true) : text(std::move(text)), seekable(seekable) {}

    long long Read(char* out, std::size_t size) override;
    long long Remaining() override { return seekable ? static_cast<long long>(text.size() - at) : -1; }
    bool Rewind() override;

private:
    std::string text;
    std::size_t at = 0;
    bool seekable;
};
