#pragma once
// How a text file's bytes read: its character encoding, its byte order mark, and how its
// lines end. Found once per read from the file's first bytes, so that both searches, the
// page view and the jump read a file alike and their line numbers agree.
//
// The rule, in order:
//   - a byte order mark decides: EF BB BF is UTF-8, FF FE UTF-16LE, FE FF UTF-16BE; the
//     mark is no part of the first line;
//   - otherwise zero bytes in the first `judged_bytes`, at least two and four times as
//     many on one side of the 16-bit units as on the other, in bytes that read as
//     UTF-16, make it UTF-16 without a mark: at odd offsets little-endian, at even ones
//     big-endian;
//   - otherwise, in HTML and XML (the first byte that is not blank is "<"), an encoding
//     that a charset (or the XML declaration's encoding) in the first `detection_window`
//     bytes names, when it is one read here: UTF-8, Shift_JIS (code page 932), EUC-JP;
//   - otherwise the `judged_bytes` from the first non-ASCII byte in the first
//     `detection_window` bytes decide: valid UTF-8 (which then holds a multi-byte
//     character) is UTF-8; EUC-JP only on strong evidence (valid EUC-JP that holds kana,
//     which code page 932 text never spells); anything else, and ASCII, is code page 932,
//     the designed reading. When the window is ASCII, read_format looks on for the first
//     non-ASCII byte within the first `ascii_scan_window` bytes and judges from there.
// Lines: the first line end of the file decides. CR LF first, or no LF at all: lines end
// at CR LF only. A lone LF first: every LF ends a line, a CR just before it included.
// UTF-16 applies this to code units.
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace documents {

enum class Encoding : unsigned char { Cp932, Utf8, Utf16LE, Utf16BE, EucJp };

enum class LineEndRule : unsigned char {
    CrLf,         // lines end at CR LF only; a lone CR or LF is a character
    Lf,           // every LF ends a line; a CR just before it is part of the line end
    FirstLineEnd, // not known yet: no LF seen so far, so both rules read the same lines
};

struct TextFormat {
    Encoding encoding = Encoding::Cp932;
    qsizetype mark = 0;   // bytes of the byte order mark at the start, skipped
    LineEndRule line_ends = LineEndRule::CrLf;

    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

// The designed reading: code page 932, CR LF, no mark.
inline constexpr TextFormat designed_format{};

// Bytes from the start of a file that detection looks at, at most: for the first non-ASCII
// byte and the first LF.
inline constexpr qsizetype detection_window = 64 * 1024;
// Bytes from the first non-ASCII byte on that the encoding is judged by.
inline constexpr qsizetype judged_bytes = 4096;
// Bytes from the start of a file in which read_format looks for the first non-ASCII byte
// when the detection window is ASCII (a page of markup or code before its prose).
inline constexpr qint64 ascii_scan_window = 16 * 1024 * 1024;

// The format of a file whose first bytes are `head` (at most detection_window of them;
// `whole` when they are the whole file). The line end rule stays FirstLineEnd when
// `head` holds no LF and is not the whole file.
TextFormat detect_format(QByteArrayView head, bool whole);

// The encoding that `judged` (bytes from a file's first non-ASCII byte on; `whole` when
// they run to the file's end) tells, by the last step of the rule.
Encoding encoding_from_first_non_ascii(QByteArrayView judged, bool whole);

// Whether `head` is HTML or XML: its first byte that is not blank is "<".
bool is_markup(QByteArrayView head);

// The encoding that markup in `head` declares, when `head` is HTML or XML and the name is
// one read here.
std::optional<Encoding> declared_encoding(QByteArrayView head);

// The same with the encoding chosen by the user: the mark is skipped when it is that
// encoding's; UTF-16 without a mark is little-endian.
TextFormat format_with_encoding(QByteArrayView head, bool whole, Encoding chosen);

// Reads up to `size` bytes of a file from `offset` into `buffer`: the count read (fewer at
// the file's end), or -1 on an error.
using ReadAt = std::function<qint64(qint64 offset, char *buffer, qint64 size)>;

// How a whole file reads, its bytes read through `read_at`: `chosen` when the user chose an
// encoding, else detected by the rule above, looking past an ASCII detection window up to
// ascii_scan_window. Only the bytes detection needs are read. A file whose start cannot be
// read reads as designed.
TextFormat file_format(const ReadAt &read_at, std::optional<Encoding> chosen);

// The names a user knows: "Shift_JIS", "UTF-8", "UTF-16LE", "UTF-16BE", "EUC-JP".
QString encoding_name(Encoding encoding);
// "CR LF" or "LF".
QString line_end_name(LineEndRule rule);

// The encoding every read uses instead of detection, or none (自動判別, the start). One
// choice for the whole program, as its menu sets it: every read consults it, so that a
// search, the view and the jump never read one file two ways.
std::optional<Encoding> chosen_encoding();
void set_chosen_encoding(std::optional<Encoding> encoding);

}  // namespace documents

// The folder search names these as its own.
namespace search {
using documents::Encoding;
using documents::LineEndRule;
using documents::TextFormat;
using documents::designed_format;
using documents::detection_window;
using documents::judged_bytes;
using documents::ascii_scan_window;
using documents::detect_format;
using documents::encoding_from_first_non_ascii;
using documents::is_markup;
using documents::declared_encoding;
using documents::format_with_encoding;
using documents::encoding_name;
using documents::line_end_name;
using documents::chosen_encoding;
using documents::set_chosen_encoding;
using documents::ReadAt;
using documents::file_format;
}  // namespace search
