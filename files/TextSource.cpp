// TextSource.cpp -- files and text in memory as the readers' sources.
#include "files/TextSource.h"

#include <algorithm>
#include <cstring>

// Positions as 64-bit numbers on both systems (a Windows long has 32 bits).
static long long Tell(std::FILE* file)
{
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

static bool Seek(std::FILE* file, long long offset, int whence)
{
#ifdef _WIN32
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

FileText::~FileText()
{
    if (file && owned)
        std::fclose(file);
}

void FileText::Attach(std::FILE* f, bool own)
{
    if (file && owned)
        std::fclose(file);
    file = f;
    owned = own;
    // The readers read in chunks of their own; a second buffer would copy
    // every byte once more.
    std::setvbuf(file, nullptr, _IONBF, 0);
    start = Tell(file);
}

long long FileText::Read(char* out, std::size_t size)
{
    const std::size_t got = std::fread(out, 1, size, file);
    if (got == 0 && std::ferror(file))
        return -1;
    return static_cast<long long>(got);
}

long long FileText::Remaining()
{
    if (start < 0)
        return -1;
    const long long here = Tell(file);
    if (here < 0 || !Seek(file, 0, SEEK_END))
        return -1;
    const long long last = Tell(file);
    if (!Seek(file, here, SEEK_SET) || last < here)
        return -1;
    return last - here;
}

bool FileText::Rewind()
{
    if (start < 0 || !Seek(file, start, SEEK_SET))
        return false;
    std::clearerr(file);
    return true;
}

long long TextInMemory::Read(char* out, std::size_t size)
{
    const std::size_t n = std::min(size, text.size() - at);
    std::memcpy(out, text.data() + at, n);
    at += n;
    return static_cast<long long>(n);
}

bool TextInMemory::Rewind()
{
    if (!seekable)
        return false;
    at = 0;
    return true;
}
