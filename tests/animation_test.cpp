// Animation files and the ping-pong preview: the frames built, the order
// they are shown in, the pause after each, and files rejected as a whole.
#include "drawing/AnimPlay.h"
#include "files/Animation.h"
#include "files_fixture.h"

#include <sstream>

using namespace filetest;

namespace {

// A frame as the animation reader builds it: placed at 250, 200.
Sprite Frame(int width, int height, int type, int timer) { return MakeSprite(250, 200, width, height, type, 0, timer); }

std::vector<DWORD>& Pauses()
{
    static std::vector<DWORD> pauses;
    return pauses;
}
void RecordPause(DWORD milliseconds) { Pauses().push_back(milliseconds); }

// Frames are told apart on the back buffer by colour; the masks are black,
// so each frame covers what was drawn before.
const std::vector<uint32_t> Colours = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF };

class AnimationFile : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        Pauses().clear();
        SetSleepHook(&RecordPause);
        bmoMap.Create(GetDC(nullptr), 320, 260);   // black, like the screen
    }

    // An animation of `cells` frames of 16 x 8 from its own strip.
    std::string Anim(const std::string& name, int cells, const std::string& numbers) const
    {
        const std::vector<uint32_t> colours(Colours.begin(), Colours.begin() + cells);
        const std::string strip = WriteStrip(name + ".bmp", 16, 8, colours);
        const std::string maskPath = WriteStrip(name + "-mask.bmp", 16, 8, std::vector<uint32_t>(size_t(cells), 0));
        return WriteFile(name + ".anm", strip + " " + maskPath + " object\r\n" + numbers + "\r\n");
    }

    // Which frame of the strip lies at (x, y) on the back buffer; -1 for none.
    static int FrameAt(int x, int y)
    {
        const COLORREF c = GetPixel(bmoMap, x, y);
        for (size_t i = 0; i < Colours.size(); ++i)
            if (c == RGB(BYTE(Colours[i] >> 16), BYTE(Colours[i] >> 8), BYTE(Colours[i])))
                return int(i);
        return -1;
    }

    // Plays `calls` steps and gives the frame index drawn by each.
    static std::vector<int> Play(int calls)
    {
        std::vector<int> drawn;
        for (int i = 0; i < calls; ++i) {
            AnimPlay();
            drawn.push_back(FrameAt(250, 200));
        }
        return drawn;
    }
};

TEST_F(AnimationFile, BuildsCountPlusOneFramesAndLeavesThePreviewAlone)
{
    struct Case {
        const char* numbers;
        std::vector<Sprite> frames;
    } cases[] = {
        { "16 8 1 0 40", { Frame(16, 8, 1, 40) } },
        { "16 8 1 3 40", { Frame(16, 8, 1, 40), Frame(16, 8, 2, 40), Frame(16, 8, 3, 40), Frame(16, 8, 4, 40) } },
        { "16 8 1 -1 40", {} },
        // Frames keep the low 16 bits of every number.
        { "70000 -1 40000 1 40000", { Frame(4464, -1, -25536, -25536), Frame(4464, -1, 14464, -25536) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers);
        Animation2.clear();
        Animation = Sprite{};
        loop = 2;
        repeat = true;
        PlayAnim = true;
        EXPECT_EQ(Problems(LoadAnim(Anim("walk", 4, c.numbers).c_str())), "");
        EXPECT_TRUE(SameList(Animation2, c.frames)) << Animation2.size() << " frames";
        EXPECT_EQ(loop, 2);
        EXPECT_TRUE(repeat);
        EXPECT_TRUE(PlayAnim);
    }
    EXPECT_EQ(bmoAnim.GetWidth(), 64);
    EXPECT_EQ(bmoAnimMask.GetWidth(), 64);
}

TEST_F(AnimationFile, PlaysForwardsThenBackwardsShowingEachEndTwice)
{
    struct Case {
        int frames;
        std::vector<int> drawn;
    } cases[] = {
        { 1, { 0, 0, 0 } },
        { 2, { 0, 1, 1, 0, 0, 1 } },
        { 3, { 0, 1, 2, 2, 1, 0, 0, 1, 2, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Animation2.clear();
        Animation = Sprite{};
        loop = 0;
        repeat = false;
        Pauses().clear();
        const std::string numbers = "16 8 1 " + std::to_string(c.frames - 1) + " 40";
        EXPECT_EQ(Problems(LoadAnim(Anim("walk", c.frames, numbers).c_str())), "");
        EXPECT_EQ(Play(int(c.drawn.size())), c.drawn);
        EXPECT_EQ(Pauses(), std::vector<DWORD>(c.drawn.size(), 40)) << "one pause of frame 0's timer per call";
    }
    // The frame stands at (250, 200) with frame 0's size, and nowhere else.
    EXPECT_NE(FrameAt(250 + 15, 200 + 7), -1);
    EXPECT_EQ(FrameAt(249, 200), -1);
    EXPECT_EQ(FrameAt(250 + 16, 200), -1);
    EXPECT_EQ(FrameAt(250, 200 + 8), -1);
}

TEST_F(AnimationFile, ASecondFileExtendsTheCycleWithTheFirstFilesPause)
{
    EXPECT_EQ(Problems(LoadAnim(Anim("one", 2, "16 8 1 1 10").c_str())), "");
    EXPECT_EQ(Problems(LoadAnim(Anim("two", 4, "32 32 1 1 99").c_str())), "");
    EXPECT_TRUE(SameList(Animation2, { Frame(16, 8, 1, 10), Frame(16, 8, 2, 10), Frame(32, 32, 3, 99), Frame(32, 32, 4, 99) }));

    // All four drawn from the second strip at the first frame's size.
    EXPECT_EQ(Play(9), std::vector<int>({ 0, 1, 2, 3, 3, 2, 1, 0, 0 }));
    EXPECT_EQ(Pauses(), std::vector<DWORD>(9, 10));
    EXPECT_EQ(FrameAt(250 + 16, 200), -1);
}

TEST_F(AnimationFile, PausesOnlyForAPositiveTimer)
{
    for (const char* speed : { "0", "40000", "-5" }) {
        SCOPED_TRACE(speed);
        Animation2.clear();
        Pauses().clear();
        EXPECT_EQ(Problems(LoadAnim(Anim("walk", 2, std::string("16 8 1 1 ") + speed).c_str())), "");
        Play(3);
        EXPECT_TRUE(Pauses().empty());
    }
}

TEST_F(AnimationFile, WithNoFramesDrawsNothingAndDoesNotWait)
{
    loop = 3;
    repeat = true;
    AnimPlay();
    EXPECT_EQ(GetPixel(bmoMap, 250, 200), RGB(0, 0, 0));
    EXPECT_TRUE(Pauses().empty());
    EXPECT_EQ(loop, 3);
    EXPECT_TRUE(repeat);
}

TEST_F(AnimationFile, NeverShowsAFramePastTheList)
{
    EXPECT_EQ(Problems(LoadAnim(Anim("walk", 3, "16 8 1 2 0").c_str())), "");
    for (int at : { 7, -4 }) {
        SCOPED_TRACE(at);
        loop = at;
        repeat = false;
        AnimPlay();
        EXPECT_EQ(FrameAt(250, 200), at < 0 ? 0 : 2);
    }
}

TEST_F(AnimationFile, RejectsABadFileAndChangesNothing)
{
    ASSERT_EQ(Problems(LoadAnim(Anim("good", 2, "16 8 1 1 40").c_str())), "");
    loop = 1;

    const std::string strip = WriteStrip("strip.bmp", 16, 8, { 0xFF0000 });
    const std::string names = strip + " " + strip + " object ";
    struct Case {
        std::string text;
        std::string reason;   // after "Cannot read animation: "
    } cases[] = {
        { names + "16 8 1 1", "the file ends before field 8 (speed)" },
        { strip + " " + strip, "the file ends before field 3 (name)" },
        { names + "16 eight 1 1 40", "line 1: field 5 (height) is not a number" },
        { names + "16 8 1 1 2147483648", "line 1: field 8 (speed) is outside the 32-bit range" },
        { std::string(255, 'a') + " " + strip + " object 16 8 1 1 40", "line 1: field 1 (image) is longer than 254 characters" },
        { names + "16 8 1 65536 40", "line 1: field 7 (count) is 65536, more than 65535" },
        { strip + "\r\n" + strip + "\r\nobject\r\n16\r\n8\r\n1\r\n1\r\nO4\r\n", "line 8: field 8 (speed) is not a number" },
    };
    ExpectTheReaderRejects(ReadAnim, cases, "animation", "bad.anm");

    ExpectTheWrapperReports(LoadAnim, "animation", ".anm", WriteFile("letters.anm", names + "16\n\neight 1 1 40"),
                            "line 3: field 5 (height) is not a number");
}

}  // namespace
