// make_art -- draws the editor's pictures and the demo files from code.
//
// Every picture the editor shows out of the box is made here, pixel by pixel,
// so the repository carries no binary art of unknown origin and the art can
// be changed by editing numbers.  The program writes:
//
//   images/MapArea.bmp, images/MapAreaMask.bmp   the canvas background
//   images/Edit.bmp, images/EditMask.bmp         the two edit-tool buttons
//   res/harrow.cur, res/hmove.cur, res/RadIraz.ico, res/leveledit.png
//   examples/demo.til + demo_tiles.bmp + demo_tiles_mask.bmp
//   examples/demo.anm + demo_anim.bmp + demo_anim_mask.bmp
//   examples/demo.lvl
//
// Usage:  make_art [ROOT]          write everything under ROOT (default ".")
//         make_art --icons DIR     write the desktop icon at 16 to 256 pixels
//                                  as DIR/NxN/apps/leveledit.png (the hicolor
//                                  theme's layout), for the packages
//
// Output is deterministic: the same bytes on every run.  To see the art as
// the editor draws it, render the demo level with levelrender.
//
// The files of the tool, in tools/art/:
//   picture.*      colours, compositing and shape tests
//   drawings.h     the pictures: canvas.cpp, tiles.cpp, sprites.cpp
//   demo_level.*   the demo level and its check by the editor's rules
//   output.*       image strips, icons, PNG and text files
//   bmp_encode.h   the BMP/ICO/CUR encoder, shared with the tests
#include "tools/art/demo_level.h"
#include "tools/art/drawings.h"
#include "tools/art/layout.h"
#include "tools/art/output.h"

#include <cstdio>
#include <string>

using namespace art;

static void writeDemoTileSet(const std::string& root)
{
    // The palette column stands right of the tool buttons.
    writeStrip(root, "examples/demo_tiles.bmp", "examples/demo_tiles_mask.bmp", split(sideBySide(drawTiles())));
    writeText(root + "/examples/demo.til", "examples/demo_tiles.bmp examples/demo_tiles_mask.bmp blocks " +
                                               std::to_string(kTileCount - 1) + " " + std::to_string(kPaletteX) +
                                               " " + std::to_string(kPaletteStep) + " 32 32 1\r\n");
}

static void writeDemoAnimation(const std::string& root)
{
    std::vector<Picture> frames = drawSlimeFrames();
    writeStrip(root, "examples/demo_anim.bmp", "examples/demo_anim_mask.bmp", split(sideBySide(frames)));
    writeText(root + "/examples/demo.anm", "examples/demo_anim.bmp examples/demo_anim_mask.bmp slime 48 48 1 " +
                                               std::to_string(static_cast<int>(frames.size()) - 1) + " 100\r\n");
}

// The icon is drawn for 16 and 32 pixels; the larger sizes enlarge one of
// the two by a whole factor, so every pixel of the art stays a sharp square.
static Picture enlarged(const Picture& small, int factor)
{
    Picture big(small.w * factor, small.h * factor);
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x)
            big.set(x, y, small.get(x / factor, y / factor));
    return big;
}

static int writeIcons(const std::string& dir)
{
    const Picture small = drawIcon(16), large = drawIcon(32);
    const struct {
        int size;
        const Picture& from;
    } sizes[] = {{16, small}, {32, large}, {48, small}, {64, large}, {128, large}, {256, large}};
    for (const auto& s : sizes) {
        const std::string name = std::to_string(s.size) + "x" + std::to_string(s.size);
        writeFile(dir + "/" + name + "/apps/leveledit.png", pngFile(enlarged(s.from, s.size / s.from.w)));
    }
    return writeFailed() ? 1 : 0;
}

int main(int argc, char** argv)
{
    std::string root = ".";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::printf("usage: make_art [ROOT]\n       make_art --icons DIR\n");
            return 0;
        }
        if (a == "--icons" && i + 1 < argc)
            return writeIcons(argv[i + 1]);
        if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "make_art: unknown option %s (usage: make_art [ROOT])\n", a.c_str());
            return 1;
        }
        root = a;
    }

    const std::vector<Block> level = demoLevel();
    if (!checkLevel(level))
        return 1;

    writeStrip(root, "images/MapArea.bmp", "images/MapAreaMask.bmp", split(drawCanvas()));
    writeStrip(root, "images/Edit.bmp", "images/EditMask.bmp",
               split(sideBySide({drawEraserButton(), drawSelectButton()})));

    writeFile(root + "/res/harrow.cur", iconFile({{drawArrowCursor(), 0, 0}}, true));
    writeFile(root + "/res/hmove.cur", iconFile({{drawMoveCursor(), 15, 15}}, true));
    writeFile(root + "/res/RadIraz.ico", iconFile({{drawIcon(32), 0, 0}, {drawIcon(16), 0, 0}}, false));
    writeFile(root + "/res/leveledit.png", pngFile(drawIcon(32)));

    writeDemoTileSet(root);
    writeDemoAnimation(root);
    writeText(root + "/examples/demo.lvl", levelText(level));
    return writeFailed() ? 1 : 0;
}
