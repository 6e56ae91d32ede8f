// tiled_test_files.h -- what the tests of Tiled's maps share: scratch
// folders, files, Tiled's programs and pictures.
#pragma once

#include "files/tiled/TiledMap.h"
#include "platform/codecs/imagecodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

inline std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void Spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// This process's scratch folders, removed when it ends (kept for a look
// when LE_KEEP_SCRATCH is set).
inline const fs::path& ScratchRoot()
{
    static const struct Root {
        fs::path path = fs::temp_directory_path() / ("leveledit-tiled-" + std::to_string(::getpid()));
        ~Root()
        {
            std::error_code ignored;
            if (!std::getenv("LE_KEEP_SCRATCH"))
                fs::remove_all(path, ignored);
        }
    } root;
    return root.path;
}

// A fresh folder for one test.
inline fs::path ScratchFolder(const std::string& name)
{
    const fs::path folder = ScratchRoot() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A path as one word of a shell command.
inline std::string Sh(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a command line; its exit status.
inline int Run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

// Tiled's programs, without a display, each with a runtime folder of its own.
inline std::string TiledEnvironment()
{
    static const fs::path runtime = [] {
        const fs::path p = ScratchFolder("xdg-runtime");
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }();
    return "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + runtime.string() + " ";
}

// Saves `from` as Tiled saves it, in the format of `to`'s extension.
inline void TiledSave(const fs::path& from, const fs::path& to)
{
    const std::string format = to.extension() == ".json" ? "json " : "";
    ASSERT_EQ(Run(TiledEnvironment() + "tiled --export-map " + format + Sh(from) + " " + Sh(to)), 0)
        << "Tiled could not save " << from << " as " << to;
}

inline RgbaImage ReadPng(const fs::path& path)
{
    RgbaImage image;
    const std::string bytes = Slurp(path);
    std::string why;
    EXPECT_TRUE(DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why, 1u << 28))
        << path << ": " << why;
    return image;
}

inline void WritePng(const fs::path& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    std::string png, why;
    ASSERT_TRUE(EncodePngPixels(pixels.data(), width, height, true, png, why)) << why;
    Spit(path, png);
}

} // namespace
