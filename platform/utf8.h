// utf8.h -- the one rule for what a well-formed UTF-8 character is, shared
// by the layer's command line (platform/raster/system.cpp) and the
// program's names and paths (files/PathNames.cpp), so that both carry the
// same bytes through as characters and the same bytes through as bytes.
#pragma once

#include <cstddef>

// The length of the well-formed UTF-8 character at s[0..left) (shortest
// form, no surrogate, at most U+10FFFF), or 0 when the bytes there are not one.
inline int Utf8Length(const unsigned char* s, size_t left)
{
    const unsigned c = s[0];
    if (c < 0x80)
        return 1;
    auto cont = [s, left](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < left && s[i] >= lo && s[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}
