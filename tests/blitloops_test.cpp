// The masked blit's loops (platform/raster/blitloops.h), built here for
// each vector unit the program's blits may run on, and run on each unit
// this processor has: every version must give what the plain formula gives
// a pixel at a time, over widths about every vector step, and touch nothing
// between the rows.  The program itself runs only the widest unit the
// machine has, so a unit this machine lacks is tested only where it is.
#include "platform/raster/blitloops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

typedef void (*Mask32)(uint32_t*, size_t, const uint32_t*, size_t, const uint32_t*, size_t, int, int);
typedef void (*TwoColour)(uint32_t*, size_t, const int8_t*, size_t, uint32_t, uint32_t, const uint32_t*, size_t,
                          int, int);
typedef void (*BlackWhite)(uint32_t*, size_t, const int8_t*, size_t, const uint32_t*, size_t, int, int);
typedef void (*BlackWhitePalette)(uint32_t*, size_t, const int8_t*, size_t, const uint8_t*, size_t, const uint32_t*,
                                  int, int);

// The four loops built for one unit: `target` is its attribute, empty for
// the one every x86-64 has.
#define BUILD_LOOPS(unit, target)                                                                                \
    target void unit##Mask(uint32_t* d, size_t ds, const uint32_t* m, size_t ms, const uint32_t* s, size_t ss, \
                           int w, int h)                                                                         \
    {                                                                                                            \
        MaskLoop(d, ds, m, ms, s, ss, w, h);                                                                     \
    }                                                                                                            \
    target void unit##TwoColour(uint32_t* d, size_t ds, const int8_t* m, size_t ms, uint32_t zero, uint32_t one,  \
                                const uint32_t* s, size_t ss, int w, int h)                                      \
    {                                                                                                            \
        TwoColourMaskLoop(d, ds, m, ms, zero, one, s, ss, w, h);                                                 \
    }                                                                                                            \
    target void unit##BlackWhite(uint32_t* d, size_t ds, const int8_t* m, size_t ms, const uint32_t* s,          \
                                 size_t ss, int w, int h)                                                        \
    {                                                                                                            \
        BlackWhiteMaskLoop(d, ds, m, ms, s, ss, w, h);                                                           \
    }                                                                                                            \
    target void unit##BlackWhitePalette(uint32_t* d, size_t ds, const int8_t* m, size_t ms, const uint8_t* s,    \
                                        size_t ss, const uint32_t* palette, int w, int h)                        \
    {                                                                                                            \
        BlackWhitePaletteLoop(d, ds, m, ms, s, ss, palette, w, h);                                               \
    }

BUILD_LOOPS(Default, )
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
BUILD_LOOPS(Avx2, __attribute__((target("avx2"))))
BUILD_LOOPS(Avx512, __attribute__((target("avx512f"))))
#endif

struct Unit {
    const char* name;
    bool present;
    Mask32 mask;
    TwoColour twoColour;
    BlackWhite blackWhite;
    BlackWhitePalette blackWhitePalette;
};

// The units, in vectorunit.h's names.
std::vector<Unit> Units()
{
    std::vector<Unit> units = {
        {"default", true, DefaultMask, DefaultTwoColour, DefaultBlackWhite, DefaultBlackWhitePalette}};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    units.push_back({"avx2", bool(__builtin_cpu_supports("avx2")), Avx2Mask, Avx2TwoColour, Avx2BlackWhite,
                     Avx2BlackWhitePalette});
    units.push_back({"avx512f", bool(__builtin_cpu_supports("avx512f")), Avx512Mask, Avx512TwoColour,
                     Avx512BlackWhite, Avx512BlackWhitePalette});
#endif
    return units;
}

// A repeatable run of numbers (a linear congruential generator).
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8 | state << 24;
}

// The widths: every one up to past two steps of 32, then a few wider.
std::vector<int> Widths()
{
    std::vector<int> widths;
    for (int w = 0; w <= 70; w++) widths.push_back(w);
    for (int w : {95, 96, 97, 128, 200}) widths.push_back(w);
    return widths;
}

class BlitLoops : public testing::TestWithParam<size_t> {};

TEST_P(BlitLoops, GiveWhatThePlainFormulaGives)
{
    const Unit unit = Units()[GetParam()];
    if (!unit.present)
        GTEST_SKIP() << "this processor has no " << unit.name;
    const int h = 3;
    uint32_t state = 1;
    for (int w : Widths()) {
        SCOPED_TRACE("width " + std::to_string(w));
        // Rows apart in memory, by steps of their own.
        const size_t dStep = size_t(w) + 13, mStep = size_t(w) + 5, sStep = size_t(w) + 9;
        std::vector<uint32_t> before(dStep * h), image(sStep * h), mask32(mStep * h);
        std::vector<int8_t> bits(mStep * h);
        std::vector<uint8_t> indices(sStep * h);
        std::vector<uint32_t> palette(256);
        for (uint32_t& p : palette) p = 0xFF000000u | Next(state);
        for (uint32_t& p : before) p = 0xFF000000u | Next(state);   // every pixel's top byte is set
        for (uint32_t& p : image) p = 0xFF000000u | Next(state);
        for (uint32_t& p : mask32) p = Next(state);
        for (int8_t& b : bits) b = Next(state) % 2 ? -1 : 0;
        for (uint8_t& i : indices) i = uint8_t(Next(state));
        const uint32_t zero = 0xFF000000u | Next(state), one = 0xFF000000u | Next(state);
        const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;

        // Each loop, and the pixel its plain formula gives from the pixel
        // before and the places of the mask's and the image's pixel.
        struct Case {
            std::function<void(uint32_t*)> run;
            std::function<uint32_t(uint32_t, size_t, size_t)> pixel;
            const char* what;
        };
        const Case cases[] = {
            {[&](uint32_t* d) { unit.mask(d, dStep, mask32.data(), mStep, image.data(), sStep, w, h); },
             [&](uint32_t p, size_t m, size_t s) { return (p & mask32[m]) | image[s]; }, "32-bit mask"},
            {[&](uint32_t* d) { unit.twoColour(d, dStep, bits.data(), mStep, zero, one, image.data(), sStep, w, h); },
             [&](uint32_t p, size_t m, size_t s) { return (p & (bits[m] ? one : zero)) | image[s]; }, "two colours"},
            {[&](uint32_t* d) { unit.blackWhite(d, dStep, bits.data(), mStep, image.data(), sStep, w, h); },
             [&](uint32_t p, size_t m, size_t s) { return (p & (bits[m] ? white : black)) | image[s]; },
             "black and white"},
            {[&](uint32_t* d) {
                 unit.blackWhitePalette(d, dStep, bits.data(), mStep, indices.data(), sStep, palette.data(), w, h);
             },
             [&](uint32_t p, size_t m, size_t s) { return (p & (bits[m] ? white : black)) | palette[indices[s]]; },
             "black and white, indexed image"},
        };
        for (const Case& k : cases) {
            std::vector<uint32_t> d = before;
            k.run(d.data());
            for (int y = 0; y < h; y++)
                for (size_t x = 0; x < dStep; x++) {
                    const size_t at = size_t(y) * dStep + x;
                    const uint32_t want = int(x) < w ? k.pixel(before[at], size_t(y) * mStep + x, size_t(y) * sStep + x)
                                                     : before[at];
                    ASSERT_EQ(d[at], want) << k.what << " at " << x << "," << y;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorUnit, BlitLoops, testing::Range(size_t(0), Units().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(Units()[info.param].name);
                         });

}  // namespace
