#pragma once
// Every decoder here reads ASCII as itself, and most Japanese text files are largely
// ASCII (markup, digits, line ends): copying eight such bytes at a time is the decoders'
// common fast path.
#include <cstdint>
#include <cstring>

namespace documents {

// Copies bytes from `p` to `out`, one unit each, eight at a time while all eight are
// below 0x80; stops at the first group of eight holding another byte, or fewer than
// eight before `end`. Moves both pointers past what it copied.
inline void copy_ascii_words(const unsigned char *&p, const unsigned char *end, char16_t *&out)
{
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            break;
        for (int i = 0; i < 8; ++i)
            out[i] = p[i];
        p += 8;
        out += 8;
    }
}

}  // namespace documents
