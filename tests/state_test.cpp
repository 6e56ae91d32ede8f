// The tests' one reset and one snapshot hold every variable of model/Main.h,
// so a variable added to the editor cannot leak from one test to the next.
#include "model/Main.h"
#include "support/editor_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The variables model/Main.h declares: every `extern` line but constants.
std::vector<std::string> DeclaredVariables()
{
    std::ifstream in("model/Main.h");
    const std::regex declaration(R"(^extern\s+([^;]*?)\b(\w+)\s*(\[[^\]]*\])?\s*;)");
    std::vector<std::string> names;
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, declaration) && m[1].str().find("const") == std::string::npos)
            names.push_back(m[2].str());
    return names;
}

TEST(EditorState, TheSnapshotHoldsEveryVariableOfMainH)
{
    std::vector<std::string> declared = DeclaredVariables();
    std::vector<std::string> held = EditorSnapshot::Names();
    ASSERT_GT(declared.size(), 40u) << "model/Main.h was not read";
    std::sort(declared.begin(), declared.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, declared);
}

TEST(EditorState, TheResetPutsEveryVariableBackToItsStartValue)
{
    ResetEditorState();
    const EditorSnapshot start;

    // The change reaches every variable, so the check after the reset can fail.
    EditorSnapshot::ChangeEveryVariable();
    EXPECT_EQ(EditorSnapshot().DifferencesFrom(start, true), EditorSnapshot::Names());

    ResetEditorState();
    EXPECT_EQ(EditorSnapshot().DifferencesFrom(start, true), std::vector<std::string>{});
    EXPECT_EQ(WindowX, 800);
    EXPECT_EQ(WindowY, 600);
}

TEST(EditorState, RestorePutsBackWhatTheSnapshotHeld)
{
    ResetEditorState();
    const EditorSnapshot start;
    EditorSnapshot::ChangeEveryVariable();
    start.Restore();
    EXPECT_EQ(EditorSnapshot().DifferencesFrom(start, true), std::vector<std::string>{});
    ResetEditorState();
}

}  // namespace
