// The file a reader checks is the file it reads.  A reader looks at what
// its name is before reading (a FIFO would hold it for ever); if it then
// opened the name a second time, a file swapped in between (a FIFO, a
// device, a folder) would be read unchecked.  Linux only: the swap is made
// from inside the C library's fopen, which this program replaces.
#include "files_fixture.h"

#ifndef _WIN32
#include <dlfcn.h>

#include <functional>

using namespace filetest;

namespace {
// Called with the name whenever the program opens a C file, before it does.
std::function<void(const char*)> beforeOpen;
} // namespace

extern "C" FILE* fopen(const char* name, const char* mode)
{
    using Open = FILE* (*)(const char*, const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    if (beforeOpen)
        beforeOpen(name);
    return real(name, mode);
}

namespace {

class OpenFile : public FilesTest {
protected:
    void TearDown() override
    {
        beforeOpen = nullptr;
        FilesTest::TearDown();
    }
};

TEST_F(OpenFile, ANameSwappedAfterTheCheckIsNotRead)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> swap;   // puts something else at the name
    } cases[] = {
        { "a link to a device",
          [](const std::string& name) {
              std::remove(name.c_str());
              EXPECT_EQ(symlink("/dev/zero", name.c_str()), 0);
          } },
        { "a folder",
          [](const std::string& name) {
              std::remove(name.c_str());
              EXPECT_EQ(mkdir(name.c_str(), 0700), 0);
          } },
        { "another file",
          [this](const std::string& name) {
              EXPECT_EQ(std::rename(WriteFile("other", "other").c_str(), name.c_str()), 0);
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string level = WriteFile("level.lvl", "checked");
        beforeOpen = [&](const char* name) {
            if (level == name)
                c.swap(level);
        };
        FileText file;
        const ReadResult opened = OpenForReading(file, level.c_str(), "level");
        beforeOpen = nullptr;
        ASSERT_TRUE(opened.Ok()) << opened.failure;
        char bytes[16] = {};
        EXPECT_EQ(file.Read(bytes, sizeof bytes), 7);
        EXPECT_EQ(std::string(bytes), "checked");
        std::filesystem::remove_all(level);
    }
}

} // namespace
#endif
