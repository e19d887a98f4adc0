#include "search.h"

#include "byte_finder.h"
#include "file_path.h"
#include "hit_test.h"
#include "line_reader.h"
#include "stop_check.h"
#include "text_decoder.h"

#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <limits>

namespace search {

namespace {

// Tests one line's characters for the phrase as they are decoded, piece by piece, holding
// only the last phrase-length - 1 characters of what came before.
class LineMatcher {
public:
    LineMatcher(const PhraseTest &test, Encoding encoding)
        : m_test(test), m_phrase(test.phrase()), m_encoding(encoding), m_decoder(encoding)
    {
    }

    void start()
    {
        m_chars.clear();
        m_decoder.reset();
        m_hit = false;
    }

    void feed(const char *p, qsizetype n)
    {
        if (m_hit || n == 0)
            return;
        const size_t old = m_chars.size();
        m_decoder.feed(p, n, m_chars);
        test_and_trim(old);
    }

    // Ends the line; gives whether it holds the phrase.
    bool finish()
    {
        if (!m_hit) {
            const size_t old = m_chars.size();
            m_decoder.finish(m_chars);
            test_and_trim(old);
        }
        return m_hit;
    }

    // The whole line in one piece, the common case.
    bool test_line(const char *p, qsizetype n)
    {
        m_chars.clear();
        decode_append(m_encoding, p, n, m_chars);
        fold_from(0);
        return QStringView(m_chars.data(), qsizetype(m_chars.size())).contains(m_phrase);
    }

private:
    void fold_from(size_t from)
    {
        if (m_test.folds())
            m_test.fold(m_chars.data() + from, m_chars.data() + m_chars.size());
    }

    void test_and_trim(size_t decoded_from)
    {
        fold_from(decoded_from);
        const QStringView have(m_chars.data(), qsizetype(m_chars.size()));
        if (have.contains(m_phrase)) {
            m_hit = true;
            return;
        }
        // An occurrence that the next piece completes starts in the last length - 1 characters.
        const size_t keep = size_t(std::max<qsizetype>(m_phrase.size() - 1, 0));
        if (m_chars.size() > keep)
            m_chars.erase(0, m_chars.size() - keep);
    }

    const PhraseTest &m_test;
    QStringView m_phrase;     // folded
    Encoding m_encoding;
    std::u16string m_chars;   // decoded (and folded) characters not yet ruled out; capacity kept
    TextDecoder m_decoder;
    bool m_hit = false;
};

struct Counts {
    qint64 lines = 0;
    bool any_hit = false;
};

// Decodes every line and tests it.
void decode_every_line(LineReader &reader, const PhraseTest &test, Encoding encoding, const LineSink &on_hit,
                       Counts &c)
{
    const QStringView phrase = test.phrase();
    LineMatcher matcher(test, encoding);
    for (;;) {
        bool hit = false;
        qint64 bytes = 0;
        matcher.start();
        const bool found = reader.walk_line([&](const char *p, qsizetype n) {
            bytes += n;
            if (!phrase.isEmpty())
                matcher.feed(p, n);
        });
        if (!found)
            return;
        if (phrase.isEmpty())
            hit = bytes > 0;   // the empty phrase stands at the start of every line that has one
        else
            hit = matcher.finish();
        ++c.lines;
        if (hit) {
            c.any_hit = true;
            on_hit(c.lines);
        }
    }
}

// What the byte shortcut looks for: the phrase's bytes in the file's encoding.
enum class PhraseKind { Unique, Ambiguous, Impossible };
struct PhraseBytes {
    PhraseKind kind = PhraseKind::Unique;
    QByteArray bytes;   // set when kind is Unique
    std::optional<ByteFinder> finder;   // over `bytes`, set by phrase_bytes_of
};

// Unique: every character of the phrase (with its pair, when it has one) has exactly one
// byte sequence in `encoding`, and none is U+FFFD, CR, LF or a surrogate: then a decoded
// line holds the phrase only where its bytes hold these bytes.
// Impossible: some character has no byte sequence at all (no line can hold it).
// Ambiguous: otherwise; every line is decoded and tested.
PhraseBytes phrase_bytes(Encoding encoding, QStringView folded)
{
    PhraseBytes result;
    const bool unicode = encoding != Encoding::Cp932 && encoding != Encoding::EucJp;
    for (const QChar ch : folded) {
        const char16_t c = ch.unicode();
        if (c == u'\uFFFD' || c == u'\r' || c == u'\n' || (unicode && ch.isSurrogate())) {
            result.kind = PhraseKind::Ambiguous;
            continue;
        }
        char16_t members[2] = {c, c};
        int n = encodings_of(encoding, c);
        if (in_wave_dash_family(c)) {
            // Both members of the pair stand for the character: count the other's bytes too.
            for (char16_t other = 0xA2; other != 0; ++other) {
                if (other != c && fold_wave_dash(other) == c) {
                    members[1] = other;
                    break;
                }
            }
            n += encodings_of(encoding, members[1]);
        }
        if (n == 0)
            return {PhraseKind::Impossible, {}, std::nullopt};
        if (n > 1) {
            result.kind = PhraseKind::Ambiguous;
        } else if (result.kind == PhraseKind::Unique) {
            const char16_t has = encodings_of(encoding, members[0]) ? members[0] : members[1];
            result.bytes += encode_char(encoding, has);
        }
    }
    if (result.kind != PhraseKind::Unique)
        result.bytes.clear();
    return result;
}

// phrase_bytes as the last search on this thread found them: the files of a folder search
// mostly read in one encoding, and the phrase is the same for all of them.
const PhraseBytes &phrase_bytes_of(Encoding encoding, QStringView folded)
{
    thread_local struct {
        bool known = false;
        Encoding encoding = Encoding::Cp932;
        QString phrase;
        PhraseBytes bytes;
    } last;
    if (!last.known || last.encoding != encoding || last.phrase != folded) {
        last.bytes = phrase_bytes(encoding, folded);
        if (last.bytes.kind == PhraseKind::Unique)
            last.bytes.finder.emplace(last.bytes.bytes);
        last.phrase = folded.toString();
        last.encoding = encoding;
        last.known = true;
    }
    return last.bytes;
}

// Looks for the phrase's bytes over the whole buffer, counts line ends only up to each
// candidate, and decodes only the line that holds it. Correct only for a Unique phrase
// (phrase_bytes).
void search_bytes(LineReader &reader, const PhraseTest &test, Encoding encoding, const ByteFinder &finder,
                  const LineSink &on_hit, Counts &c)
{
    ReadBuffer &buffer = reader.buffer();
    const LineEnds &ends = buffer.ends();
    const qsizetype unit = ends.unit();
    const QStringView phrase = test.phrase();
    LineMatcher matcher(test, encoding);
    const qsizetype plen = finder.size();
    qsizetype pos = reader.position();   // start of the current line; a character boundary
    qsizetype scan = pos;                // no candidate starts in [pos, scan)
    // Bytes past a boundary that telling it may need: a character's length, less one,
    // and for UTF-16 the room for a CR unit and an unfinished unit as well.
    const qsizetype margin = encoding == Encoding::EucJp ? 2 : unit == 2 ? 3 : 1;
    // Offsets from data() on a unit boundary (data() always is one).
    auto align = [unit](qsizetype n) { return unit == 1 ? n : n - (n & 1); };

    std::u16string candidate;

    // The current line is longer than half the buffer, so its start cannot be kept for
    // decoding a later candidate. The byte search goes on over the line; instead of its
    // start, a known character boundary `sync` is kept. A candidate is a hit when it
    // starts on a character boundary: found by stepping character by character from the
    // last boundary before it (step_to_boundary).
    // On entry there is no line end in [pos, size).
    auto giant_line = [&] {
        qsizetype sync = pos;
        qsizetype line_scan = std::max(pos, buffer.size() - ends.held(buffer.data() + pos, buffer.size() - pos));
        bool hit = false;
        for (;;) {
            const char *d = buffer.data();
            const qsizetype size = buffer.size();
            qsizetype length = 0;
            const qsizetype found_end = ends.find(d + line_scan, size - line_scan, &length);
            const qsizetype line_end = found_end >= 0 ? line_scan + found_end : buffer.at_end() ? size : -1;
            // A CR at the very end may be the line end's: no candidate may hold it yet.
            const qsizetype tail = size - ends.held(d + line_scan, size - line_scan);
            const qsizetype limit = line_end >= 0 ? line_end : tail;
            while (!hit && scan + plen <= limit) {
                const char *found = finder.find(d + scan, limit - scan);
                if (!found)
                    break;
                const qsizetype at = found - d;
                sync = step_to_boundary(encoding, d, size, sync, at);
                if (sync == at) {
                    candidate.clear();
                    decode_append(encoding, d + at, plen, candidate);
                    if (test.folds())
                        test.fold(candidate.data(), candidate.data() + candidate.size());
                    hit = QStringView(candidate.data(), qsizetype(candidate.size())) == phrase;
                }
                scan = at + 1;
            }
            if (line_end >= 0) {
                ++c.lines;
                if (hit) {
                    c.any_hit = true;
                    on_hit(c.lines);
                }
                pos = scan = found_end >= 0 ? line_end + length : size;
                return;
            }
            // Keep what a later candidate or line end may start in, and a boundary there.
            const qsizetype keep = align(std::min(limit - (plen - 1), size - margin));
            if (!hit && sync < keep)
                sync = step_to_boundary(encoding, d, size, sync, keep);
            const qsizetype drop = hit ? keep : std::min(keep, sync);
            buffer.refill(drop);
            sync = std::max<qsizetype>(sync - drop, 0);
            scan = std::max<qsizetype>(scan - drop, 0);
            line_scan = tail - drop;
        }
    };

    for (;;) {
        const char *d = buffer.data();
        const qsizetype size = buffer.size();
        if (pos >= size && buffer.at_end())
            return;
        const char *found = scan + plen <= size ? finder.find(d + scan, size - scan) : nullptr;
        if (found) {
            const qsizetype hit = found - d;
            // Lines that end before the unit the candidate starts in.
            const qsizetype before = pos + align(hit - pos);
            c.lines += ends.count(d + pos, before - pos);
            pos += ends.end_of_last(d + pos, before - pos);
            qsizetype length = 0;
            const qsizetype first = ends.find(d + pos, size - pos, &length);
            if (first >= 0 && pos + first < hit) {
                // A line end runs into the candidate: its line ends there; look on after it.
                ++c.lines;
                pos = scan = pos + first + length;
                continue;
            }
            qsizetype end;
            if (first >= 0) {
                end = pos + first;
            } else if (buffer.at_end()) {
                end = size;
            } else if (size - pos > buffer.capacity() / 2) {
                giant_line();
                continue;
            } else {
                buffer.refill(pos);   // keep the line's start for the decode
                scan = hit - pos;
                pos = 0;
                continue;
            }
            ++c.lines;
            if (matcher.test_line(d + pos, end - pos)) {
                c.any_hit = true;
                on_hit(c.lines);
            }
            if (end == size)
                return;   // the last line, without a line end
            pos = scan = end + length;
            continue;
        }
        // No candidate in the buffer: count its whole lines and keep the rest.
        c.lines += ends.count(d + pos, size - pos);
        pos += ends.end_of_last(d + pos, size - pos);
        if (buffer.at_end()) {
            if (pos < size)
                ++c.lines;   // the last line, without a line end
            return;
        }
        if (size - pos > buffer.capacity() / 2) {
            giant_line();
            continue;
        }
        // A candidate may start in the last plen - 1 bytes and end in the next read.
        const qsizetype resume = std::max(pos, size - (plen - 1));
        buffer.refill(pos);
        scan = resume - pos;
        pos = 0;
    }
}

}  // namespace

FileSearchResult search_text_file(TextFile &file, const QString &phrase, const LineSink &on_hit,
                                  const SearchTuning &tuning)
{
    FileSearchResult result;
    result.opened = true;
    // The exact search takes a few milliseconds a read: it is asked before each read.
    StopCheck stop(&tuning.keep_going);
    const auto forget_question = ask_before_reads(file, stop);
    // The lines already in hand when a stop comes are still tested; their hits go nowhere.
    const LineSink stopped_sink = [&](qint64 line) {
        if (!stop.stopped())
            on_hit(line);
    };
    const LineSink &sink = stop.active() ? stopped_sink : on_hit;
    qsizetype capacity = tuning.buffer_size > 0 ? tuning.buffer_size : default_read_buffer;
    // The buffer keeps a phrase's length of bytes between reads: it must hold several.
    // A character takes up to two bytes in code page 932, up to three in the others.
    const Encoding encoding = tuning.format.encoding;
    capacity = std::max(capacity, 4 * (encoding == Encoding::Cp932 ? 1 : 3) * phrase.size() + 16);
    LineReader reader(file, capacity, tuning.format);
    const PhraseTest test(phrase);
    Counts counts;
    if (phrase.isEmpty()) {
        decode_every_line(reader, test, encoding, sink, counts);
    } else {
        const PhraseBytes &encoded = phrase_bytes_of(encoding, test.phrase());
        if (encoded.kind == PhraseKind::Impossible) {
            counts.lines = reader.skip_lines(std::numeric_limits<qint64>::max());
        } else if (encoded.kind == PhraseKind::Unique && tuning.line_test == LineTest::Shortcut) {
            search_bytes(reader, test, encoding, *encoded.finder, sink, counts);
        } else {
            decode_every_line(reader, test, encoding, sink, counts);
        }
    }
    result.lines = counts.lines;
    result.stopped = stop.stopped();
    result.read_error = reader.failed();
    // A read error before the first line is still a file that could not be read.
    result.not_found = !counts.any_hit && (counts.lines > 0 || result.read_error);
    return result;
}

FileSearchResult search_file(const DriveMap &drives, const QString &folder, const QString &name,
                             const QString &phrase, const LineSink &on_hit)
{
    std::optional<TextFile> file = TextFile::open(drives, join_path(folder, name));
    if (!file) {
        FileSearchResult result;
        result.not_found = true;
        return result;
    }
    return search_text_file(*file, phrase, on_hit, {LineTest::Shortcut, 0, read_format(*file), {}});
}

}  // namespace search
