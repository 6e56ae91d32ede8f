// File names held as bytes: a name that is not UTF-8 becomes a path and
// back without an exception and without a byte changed, shows escaped in
// messages, and, on Windows, where no file can bear it, is an image that
// cannot be found.
#include "files/FindFile.h"
#include "files/PathNames.h"
#include "files_fixture.h"

using namespace filetest;

namespace {

class PathNames : public FilesTest {};

TEST_F(PathNames, AnyBytesMakeAPathAndComeBackAndShowEscaped)
{
    const struct {
        const char* what;
        std::string name, shown;
    } cases[] = {
        { "ASCII", "tiles.bmp", "tiles.bmp" },
        { "UTF-8 beyond ASCII", "H\xc3\xb6hle/\xf0\x9f\x98\x80.bmp", "H\xc3\xb6hle/\xf0\x9f\x98\x80.bmp" },
        { "a Latin-1 letter", "caf\xe9.bmp", "caf\\xE9.bmp" },
        { "bytes that never begin a character", "\xff\xfe", "\\xFF\\xFE" },
        { "an encoded surrogate", "\xed\xa0\x80.bmp", "\\xED\\xA0\\x80.bmp" },
        { "a character cut short", "a\xc3", "a\\xC3" },
        { "an over-long slash", "a\xc0\xaf" "b", "a\\xC0\\xAFb" },
        { "a control character", "a\tb", "a\\x09b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameOf(PathOf(c.name)), c.name);
        EXPECT_EQ(ShownName(c.name), c.shown);
        // The parts of the path are the parts of the name.
        EXPECT_EQ(NameOf(PathOf(c.name + "/x").parent_path()), c.name);
        // As a saved file writes it: '/' between the parts on every system.
        EXPECT_EQ(GenericNameOf(PathOf("folder") / PathOf(c.name)), "folder/" + c.name);
    }
}

TEST_F(PathNames, AnImageNameThatIsNotUtf8IsReportedEscapedAsNotFound)
{
    // On Linux a name is bytes and such a file can exist; on Windows it
    // cannot, so the lookup finds nothing there.
#ifdef _WIN32
    const std::string level = WriteFile("a.lvl", "");
    const struct {
        const char* what;
        std::string name, shown;
    } cases[] = {
        { "a Latin-1 letter", "caf\xe9.bmp", "caf\\xE9.bmp" },
        { "a stray byte in a folder's name", "d\xe9j\xe0/tiles.bmp", "d\\xE9j\\xE0/tiles.bmp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LookUpNamedFile(c.name.c_str(), level.c_str()).path, "");
        BitMapObject surface;
        std::vector<FileProblem> failures;
        EXPECT_EQ(LoadNamedImage(surface, c.name.c_str(), level.c_str(), "level", failures), "");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].file, c.shown);
        EXPECT_NE(failures[0].reason.find("not found in the working folder"), std::string::npos)
            << failures[0].reason;
    }
#else
    const std::string level = WriteFile("a.lvl", "");
    WriteStrip("caf\xe9.bmp", 4, 4, { 0xFF0000 });
    BitMapObject surface;
    std::vector<FileProblem> failures;
    EXPECT_EQ(LoadNamedImage(surface, "caf\xe9.bmp", level.c_str(), "level", failures), Path("caf\xe9.bmp"));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(LoadNamedImage(surface, "gon\xe9.bmp", level.c_str(), "level", failures), "");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, "gon\\xE9.bmp");
#endif
}

} // namespace
