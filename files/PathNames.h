// PathNames.h -- a file name as the program holds it, and as a path.
//
// The program keeps names as bytes: on Linux the file system's own, on
// Windows UTF-8, the code page its manifest asks for.  std::filesystem would
// read a narrow name in the C library's locale instead, and turn a folder
// such as "Höhle" into another name on Windows; these two convert as the
// program means, and change nothing on Linux.
//
// Neither ever throws.  A level may hold any bytes as an image name (one
// written on Windows may hold a Latin-1 name), and std::filesystem's own
// conversions end the program on bytes that are not UTF-8.  On Windows each
// such byte is carried as the lone surrogate U+DC80 + (byte - 0x80), as the
// command line carries it: no real name holds one, so the path names no
// file, and NameOf gives the bytes back unchanged.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

// NameOf with '/' between the parts on every system, as a saved file
// writes its names.
std::string GenericNameOf(const std::filesystem::path& path);

// The name as a message can show it: valid UTF-8 as it is, every other
// byte, and every control character, as \xNN.
std::string ShownName(const std::string& name);
