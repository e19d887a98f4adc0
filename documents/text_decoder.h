#pragma once
// Decoding a file's bytes in any of the encodings Vornilex reads, and what the search's
// byte shortcut needs to know of each.
//
// Every decoder turns a byte that is not part of a valid character into U+FFFD and never
// stops. Characters are found the same way wherever a run of bytes is cut into pieces:
//   - code page 932: as cp932.h says;
//   - UTF-8: a valid sequence is one character; otherwise the longest start of one
//     (at least one byte) is one U+FFFD, and decoding goes on at the next byte;
//   - UTF-16: a unit is a character; a high surrogate with a low one after it is one
//     character, any other surrogate is U+FFFD; a last odd byte is U+FFFD;
//   - EUC-JP: bytes below 0x80 are ASCII; A1..FE A1..FE, 8E A1..DF and 8F A1..FE A1..FE
//     are one character each (U+FFFD when the table has none); any other byte is U+FFFD.
#include "text_format.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string>

#include "cp932.h"

namespace documents {

// Decodes `size` bytes that end where a character ends (a line's bytes), appending to
// `out`; an unfinished character at the end is U+FFFD.
void decode_append(Encoding encoding, const char *data, qsizetype size, std::u16string &out);
QString decode(Encoding encoding, QByteArrayView bytes);

// Decodes a byte stream given in pieces that may split a character. Holds at most three
// pending bytes between pieces; finish() flushes them as U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(Encoding encoding = Encoding::Cp932) : m_encoding(encoding) {}
    void feed(const char *data, qsizetype size, std::u16string &out);
    void finish(std::u16string &out);
    void reset()
    {
        m_cp932.reset();
        m_pending = 0;
    }

private:
    Encoding m_encoding;
    cp932::StreamDecoder m_cp932;   // code page 932 keeps its own, tuned decoder
    char m_held[4] = {};            // the start of a character the next piece finishes
    int m_pending = 0;              // bytes in m_held
};

// How many byte sequences of `encoding` decode to `c`: 0, 1 or more (capped at 2).
// U+FFFD and surrogates count as 0: no valid sequence gives them alone.
int encodings_of(Encoding encoding, char16_t c);

// The byte sequence of `encoding` that decodes to `c` (the first in byte order); empty
// when there is none.
QByteArray encode_char(Encoding encoding, char16_t c);

// The first character boundary at or after `target`, found by stepping from `from`, a
// known boundary, over the bytes [data, data + size). For UTF-16 `from` and the result
// are even offsets from a unit boundary at `data`. Bytes past `size` count as absent.
qsizetype step_to_boundary(Encoding encoding, const char *data, qsizetype size, qsizetype from,
                           qsizetype target);

// The bytes of one code unit: 1, or 2 for UTF-16.
inline int unit_size(Encoding encoding)
{
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE ? 2 : 1;
}

}  // namespace documents

// The folder search names these as its own.
namespace search {
using documents::decode_append;
using documents::decode;
using documents::TextDecoder;
using documents::encodings_of;
using documents::encode_char;
using documents::step_to_boundary;
using documents::unit_size;
}  // namespace search
