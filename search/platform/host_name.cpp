#include "host_name.h"

#include "cp932.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace search {

namespace {

constexpr char16_t escape_base = 0xDC00;   // a byte b that is not valid UTF-8 reads as U+DC00 + b
// A 0x5C byte inside a code page 932 character: held as an escape too.
constexpr char16_t escaped_trail = escape_base + 0x5C;

bool is_escape(char16_t c)
{
    return (c >= escape_base + 0x80 && c <= escape_base + 0xFF) || c == escaped_trail;
}

// The length of the valid UTF-8 sequence at p (1..4), or 0 when the byte there does not
// start one. Overlong forms, surrogates and code points past U+10FFFF are not valid.
int utf8_sequence(const unsigned char *p, const unsigned char *end, char32_t &cp)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int n;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Whether name[i] holds an escaped byte. The low half of a surrogate pair can be any of
// U+DC00..U+DFFF (U+1F880 is D83E DC80): it is a half of its character, never an escape.
bool escape_at(QStringView name, qsizetype i)
{
    return is_escape(name[i].unicode()) && (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode()));
}

bool has_escape(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (escape_at(name, i))
            return true;
    return false;
}

bool valid_utf8(QByteArrayView raw)
{
    const auto *p = reinterpret_cast<const unsigned char *>(raw.data());
    const unsigned char *end = p + raw.size();
    while (p < end) {
        char32_t cp = 0;
        const int n = utf8_sequence(p, end, cp);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Walks `raw` as code page 932 does: true when every byte is part of a character. Sets
// `trails[i]` for each 0x5C byte at i that is the second byte of a character, when given.
bool walk_cp932(QByteArrayView raw, std::vector<bool> *trails)
{
    const cp932::Table &t = cp932::Table::get();
    const auto *p = reinterpret_cast<const unsigned char *>(raw.data());
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (i + 1 < n && t.is_lead(b) && t.pair(b, p[i + 1])) {
            if (trails && p[i + 1] == 0x5C)
                (*trails)[size_t(i + 1)] = true;
            i += 2;
            continue;
        }
        if (!t.is_single(b))
            return false;
        ++i;
    }
    return true;
}

// The held text of `raw`; a byte whose `trails` entry is set is held as escaped_trail.
QString held(QByteArrayView raw, const std::vector<bool> *trails, bool *escaped)
{
    // Every byte gives at most one unit: a four-byte sequence gives two.
    QString out(raw.size(), Qt::Uninitialized);
    char16_t *w = reinterpret_cast<char16_t *>(out.data());
    const auto *begin = reinterpret_cast<const unsigned char *>(raw.data());
    const unsigned char *p = begin;
    const unsigned char *end = p + raw.size();
    while (p < end) {
        if (trails && (*trails)[size_t(p - begin)]) {
            *w++ = escaped_trail;
            ++p;
            continue;
        }
        char32_t cp = 0;
        const int n = utf8_sequence(p, end, cp);
        if (n == 0) {
            *w++ = char16_t(escape_base + *p);
            *escaped = true;
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            *w++ = QChar::highSurrogate(cp);
            *w++ = QChar::lowSurrogate(cp);
        } else {
            *w++ = char16_t(cp);
        }
        p += n;
    }
    out.truncate(w - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

// The shown text of one host name (no slash in it).
QString shown_host_name(QByteArrayView raw)
{
    if (name_encoding(raw) == NameEncoding::Cp932)
        return cp932::decode(raw);
    // A UTF-8 name holds no escape; any other shows U+FFFD for each byte that is not UTF-8.
    QString text = name_from_host(raw.toByteArray());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (escape_at(text, i))
            text[i] = QChar(cp932::replacement);
    return text;
}

}  // namespace

QString name_from_host(const QByteArray &raw)
{
    bool escaped = false;
    QString out = held(raw, nullptr, &escaped);
    // Only a name that is not UTF-8 may be code page 932, and only a 0x5C byte changes
    // how it is held.
    if (!escaped || !raw.contains('\\'))
        return out;
    std::vector<bool> trails(size_t(raw.size()), false);
    if (!walk_cp932(raw, &trails))
        return out;
    return held(raw, &trails, &escaped);
}

void append_name_to_host(QByteArray &out, QStringView name)
{
    // Written in place: every unit gives at most three bytes (a pair of them, four).
    const qsizetype start = out.size();
    const qsizetype n = name.size();
    out.resize(start + 3 * n);
    char *w = out.data() + start;
    const auto put_utf8 = [&w](char32_t cp) {
        if (cp < 0x800) {
            *w++ = char(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *w++ = char(0xE0 | (cp >> 12));
            *w++ = char(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *w++ = char(0xF0 | (cp >> 18));
            *w++ = char(0x80 | ((cp >> 12) & 0x3F));
            *w++ = char(0x80 | ((cp >> 6) & 0x3F));
        }
        *w++ = char(0x80 | (cp & 0x3F));
    };
    const char16_t *units = name.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            *w++ = char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            put_utf8(QChar::surrogateToUcs4(c, units[i + 1]));
            ++i;
        } else if (is_escape(c)) {
            *w++ = char(c - escape_base);   // an escaped byte goes back as itself
        } else {
            put_utf8(c);
        }
    }
    out.truncate(w - out.constData());
}

QByteArray name_to_host(QStringView name)
{
    QByteArray out;
    append_name_to_host(out, name);
    return out;
}

bool fits_drive_path(QByteArrayView raw)
{
    if (!raw.contains('\\'))
        return true;
    return !name_from_host(raw.toByteArray()).contains(u'\\');
}

NameEncoding name_encoding(QByteArrayView raw)
{
    if (valid_utf8(raw))
        return NameEncoding::Utf8;
    return walk_cp932(raw, nullptr) ? NameEncoding::Cp932 : NameEncoding::Neither;
}

QString shown_name(const QString &name)
{
    // Most names hold no escape: they are shown as they are held.
    if (!has_escape(name))
        return name;
    QString shown;
    shown.reserve(name.size());
    bool first = true;
    for (const QStringView part : QStringView(name).split(u'\\')) {
        if (!first)
            shown += u'\\';
        first = false;
        shown += shown_host_name(name_to_host(part));
    }
    return shown;
}

QString shown_host_path(QByteArrayView host_path)
{
    QString shown;
    qsizetype from = 0;
    while (true) {
        const qsizetype slash = host_path.indexOf('/', from);
        const qsizetype to = slash < 0 ? host_path.size() : slash;
        shown += shown_host_name(host_path.sliced(from, to - from));
        if (slash < 0)
            break;
        shown += u'/';
        from = slash + 1;
    }
    return shown;
}

ListedName listed_name(const QByteArray &raw)
{
    QString name = name_from_host(raw);
    QString shown = has_escape(name) ? shown_host_name(raw) : name;
    return {std::move(name), std::move(shown)};
}

namespace {

// The sign of QString::compare(a, b, Qt::CaseInsensitive); while both hold only ASCII,
// compared here, letters as their small forms.
int compare_folded(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = QStringView(a).utf16();
    const char16_t *y = QStringView(b).utf16();
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < n; ++i) {
        if ((x[i] | y[i]) >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive);
        const char16_t p = lower(x[i]), q = lower(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool listed_before(const ListedName &a, const ListedName &b)
{
    if (const int c = compare_folded(a.shown, b.shown))
        return c < 0;
    if (a.shown != b.shown)
        return a.shown < b.shown;
    return a.name < b.name;
}

QByteArray host_working_folder()
{
    QByteArray buffer(256, Qt::Uninitialized);
    while (true) {
        if (::getcwd(buffer.data(), size_t(buffer.size())))
            return QByteArray(buffer.constData());
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace search
