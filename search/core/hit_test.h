#pragma once
// The hit test: does a line hold the phrase? Characters are compared exactly (case, width
// and kana all differ), except the wave dash family: the characters a Linux input method
// types and those code page 932 text decodes to are one character each, both in the
// phrase and in the line:
//   U+301C ～ U+FF5E, U+2016 ～ U+2225, U+2212 ～ U+FF0D, U+00A2 ～ U+FFE0,
//   U+00A3 ～ U+FFE1, U+00AC ～ U+FFE2, U+2014 ～ U+2015.
// On the desktop the programs come from, a typed phrase went through code page 932
// itself, so 〜 found ～; here both arrive as they are, and this pairing finds them.
// Every pair is one UTF-16 unit on each side, so an offset in a folded text is the same
// offset in the text itself.
#include <QString>
#include <QStringView>

namespace search {

// The one character that stands for `c`'s pair (its first member), or `c` itself.
char16_t fold_wave_dash(char16_t c);

// Whether `c` is a member of a pair.
bool in_wave_dash_family(char16_t c);

class PhraseTest {
public:
    explicit PhraseTest(QStringView phrase);
    // The same, sharing `phrase`'s characters while it holds no member to fold.
    explicit PhraseTest(const QString &phrase);

    // The phrase with each pair member folded.
    QStringView phrase() const { return m_folded; }

    // True when the phrase holds a member: a line must then be folded before the test.
    bool folds() const { return m_folds; }

    // Folds the characters [begin, end) in place (only needed when folds()).
    void fold(char16_t *begin, char16_t *end) const;

    // Whether `line`, folded, holds the phrase.
    bool holds(QStringView line) const { return index_in(line) >= 0; }

    // The offset of the phrase's first occurrence in `text`, or -1.
    qsizetype index_in(QStringView text) const;

private:
    QString m_folded;
    bool m_folds = false;
};

}  // namespace search
