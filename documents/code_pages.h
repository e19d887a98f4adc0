#pragma once
// Windows code pages by number, as RTF and Word name them, to Qt's decoders.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <memory>

namespace documents {

namespace code_page_detail {
struct Utf8;
}

// The code page of an RTF font character set (\fcharset), or 0 when it names none.
int code_page_of_charset(int charset);

// The name a user knows code page `code_page` by: "Shift_JIS" for 932.
QString code_page_name(int code_page);

// Decodes bytes in one code page; a byte that is no character becomes U+FFFD. One
// decoder per code page is made on first use and kept.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int code_page);
    QString decode(QByteArrayView bytes);
    // The same characters as decode() gives, appended to `out` as UTF-8. Characters of one
    // byte or of a lead and a trail byte come from a table the decoder itself filled, so a
    // document's text takes no detour through UTF-16; anything else goes to the decoder.
    // True when the table gave it all: then the text holds no line break and no U+0000.
    bool decode_utf8(QByteArrayView bytes, QByteArray &out);
    // The tables' part of decode_utf8: decodes from the start of `bytes` into `out`, which
    // has room for three bytes a byte and one more, up to the first character the tables
    // do not give, and moves `out` past what it wrote. Returns the count of bytes read.
    qsizetype decode_utf8_by_table(QByteArrayView bytes, char *&out);
    int code_page() const { return m_code_page; }

    struct Tables;   // the tables decode_utf8 reads, one set per code page in a process

private:
    int m_code_page;
    std::unique_ptr<QStringDecoder> m_decoder;   // none: the code page is unknown, read as Windows-1252
    Tables *m_tables = nullptr;                  // the process's tables of this code page, made on first use
    // The rows of m_tables this decoder has used, by lead byte: read without the lock and
    // the atomic load that the shared tables take.
    std::array<const code_page_detail::Utf8 *, 256> m_rows{};
};

}  // namespace documents
