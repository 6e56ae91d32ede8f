// windows_save_test.cpp -- the save's promises made with Windows' own means
// (built into the Windows tests only): the new file replaces the old one
// whole and leaves no temporary beside it, and a read-only level is refused
// with its name and the system's reason, and kept as it was.
#include "files/File_Manager.h"
#include "files_fixture.h"

#include <windows.h>

using namespace filetest;

namespace {

class WindowsSave : public FilesTest {};

const char Expected[] = "i.bmp m.bmp\r\n1 2 3 4 5 6\r\n-7 8 9 10 11 12\r\n";

TEST_F(WindowsSave, ReplacesAnExistingLevelWholeAndLeavesNoTemporary)
{
    const std::string path = WriteFile("old.lvl", std::string(5000, 'x'));
    SetNames("i.bmp", "m.bmp");
    Tile2 = { Block(1, 2, 3, 4, 5, 6), Block(-7, 8, 9, 10, 11, 12) };
    EXPECT_EQ(Problems(SaveLvlFile(path.c_str())), "");
    EXPECT_EQ(ReadFile(path), Expected);
    EXPECT_TRUE(Temporaries(dir).empty());
}

TEST_F(WindowsSave, ARefusedSaveNamesTheFileAndKeepsIt)
{
    // A read-only level is not replaced.
    const std::string readOnly = WriteFile("locked.lvl", "kept");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    SetNames("i.bmp", "m.bmp");
    Tile2 = { Block(1, 2, 3, 4, 5, 6) };
    EXPECT_EQ(Failure(SaveLvlFile, readOnly), "Cannot save level \"" + readOnly + "\": " + SystemWords(ERROR_ACCESS_DENIED, ""));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(readOnly), "kept");

    // Nor is a level in a folder that does not exist written anywhere.
    const std::string nowhere = Path("no/such/x.lvl");
    EXPECT_EQ(Failure(SaveLvlFile, nowhere), "Cannot save level \"" + nowhere + "\": " + SystemWords(ERROR_PATH_NOT_FOUND, ""));
    EXPECT_TRUE(Temporaries(dir).empty());
}

} // namespace
