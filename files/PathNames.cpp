// PathNames.cpp -- names and paths, converted without exceptions.
#include "files/PathNames.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
// Converts file names between the program's bytes and std::filesystem paths, and makes names
// printable for messages. On Windows PathOf decodes UTF-8 into UTF-16 and NameOf encodes it again
// through Append, so the two must agree on how undecodable bytes are carried. Elsewhere both hand
// the bytes through untouched. ShownName works on the bytes alone, and no state is kept between
// calls.
std::filesystem::path PathOf(const std::string& name)
{
    std::wstring wide;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name.data());
    for (size_t i = 0; i < name.size();) {
        const int length = Utf8Length(s + i, name.size() - i);
        if (length == 0) {
            wide.push_back(wchar_t(0xDC00 + s[i++]));   // 0x80..0xFF: never 0..0x7F
            continue;
        }
        // Indexed by sequence length: the mask strips the length marker from the first byte, and
        // each later byte adds six bits. C3 A9 gives 03, then (03 << 6) | 29 = E9.
        static const unsigned lead[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
        uint32_t c = s[i++] & lead[length];
        for (int k = 1; k < length; k++)
            c = (c << 6) | (s[i++] & 0x3F);
        if (c >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves F600, giving D83D and
            // DE00.
            wide.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(wchar_t(c));
        }
    }
    return std::filesystem::path(wide);
}

// UTF-8 of one code point.
static void Append(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string NameOf(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    std::string out;
    for (size_t i = 0; i < wide.size(); i++) {
        const uint32_t c = uint32_t(wide[i]);
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // Pairs are tested first, because a pair's low half may lie in DC80..DCFF and would
        // otherwise be taken for a carried byte. The ++i below consumes that half.
        if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            Append(out, 0x10000 + ((c - 0xD800) << 10) + (uint32_t(wide[++i]) - 0xDC00));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += char(c - 0xDC00);   // a byte PathOf carried
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            Append(out, 0xFFFD);   // any other lone surrogate: not text
        } else {
            Append(out, c);
        }
    }
    return out;
}

std::string GenericNameOf(const std::filesystem::path& path)
{
    std::string name = NameOf(path);
    // Replacing bytes cannot damage a character, since every byte of a multi-byte UTF-8 sequence
    // is 0x80 or above.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}
#else
// On Linux a name is the path's bytes: nothing is converted.
std::filesystem::path PathOf(const std::string& name)
{
    return std::filesystem::path(name);
}

std::string NameOf(const std::filesystem::path& path)
{
    return path.native();
}

std::string GenericNameOf(const std::filesystem::path& path)
{
    return path.native();
}
#endif

std::string ShownName(const std::string& name)
{
    std::string out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name.data());
    for (size_t i = 0; i < name.size();) {
        const int length = Utf8Length(s + i, name.size() - i);
        // Length 0, a control character and DEL fall through to be escaped one byte at a time.
        if (length > 1 || (length == 1 && s[i] >= 0x20 && s[i] != 0x7F)) {
            out.append(name, i, size_t(length));
            i += size_t(length);
            continue;
        }
        // Room for the backslash, x, two digits and the terminating null.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", s[i++]);
        out += hex;
    }
    return out;
}
