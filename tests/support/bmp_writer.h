// bmp_writer.h -- building test fixture images in code: the BMP, ICO and CUR
// encoder (shared with make_art, in tools/art/bmp_encode.h), and a
// temporary directory to write them into.
//
//   std::vector<uint32_t> px = {0xFF0000, 0x00FF00, ...};
//   WriteBytes(dir + "/strip.bmp", EncodeBmp(4, 2, px, 8));
#pragma once

#include "tools/art/bmp_encode.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace bmpw {

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class FixtureDir {
public:
    FixtureDir() {
        static int serial = 0;
        std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            dir_ = base / ("leveledit-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        } while (std::filesystem::exists(dir_));
        std::filesystem::create_directories(dir_);
    }
    ~FixtureDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    // The path of a file in the directory.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes a file in the directory and returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string path = Path(name);
        WriteBytes(path, bytes);
        return path;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace bmpw
