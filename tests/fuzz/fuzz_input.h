// fuzz_input.h -- what the fuzz targets share: the input written to a file
// of this process (the readers take file names), and a quiet start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

// Writes the input to a scratch file and returns its name.
inline const char* InputFile(const uint8_t* data, size_t size, const char* extension)
{
    static std::string path;
    path = "/tmp/leveledit-fuzz-" + std::to_string(::getpid()) + extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return path.c_str();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path.c_str();
}
