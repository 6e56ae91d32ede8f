// PathNames.h -- a file name as the program holds it, and as a path.
//
// The program keeps names as bytes: on Linux the file system's own, on
// Windows UTF-8, the code page its manifest asks for.  std::filesystem would
// read a narrow name in the C library's locale instead, and turn a folder
// such as "Höhle" into another name on Windows; these two convert as the
// program means, and change nothing on Linux.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path PathOf(const std::string& name)
{
    return std::filesystem::u8path(name);
}

inline std::string NameOf(const std::filesystem::path& path)
{
    return path.u8string();
}
