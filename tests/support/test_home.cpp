// test_home.cpp -- the tests' own state and settings folders.
//
// The editor keeps recovery copies of changed levels in the user's state
// folder and the file dialogs' last folder in the user's settings.  A test
// program must never write into the home of whoever runs it, so before any
// test runs both point into a fresh temporary folder of this process.
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

std::string MakeTestHome()
{
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("leveledit-test-home-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(home, error);
    fs::create_directories(home / "state", error);
    fs::create_directories(home / "config", error);
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", (home / "state").string().c_str());
#else
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
#endif
    return home.string();
}

} // namespace

// The folder both point into; removed by the last test that cares, or left
// in the temporary folder.
const std::string TestHome = MakeTestHome();
