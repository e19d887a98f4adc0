#pragma once
// The counter's status line: every figure of live_figures.h for the text of a multi-line
// box, kept up to date as the box is edited.
//
// Each paragraph of the box's document (a line of the text) carries its own figures as
// block user data, and the sums of all of them live here. An edit recounts only the
// paragraphs that QTextDocument::contentsChange names; a paragraph that goes away takes
// its figures out of the sums as its user data is deleted. So a keystroke costs the
// length of its line, whatever the length of the text.
//
// The 原稿用紙 figure counts pages under the paper and line rules chosen (set_rules); each
// paragraph keeps its rows both with the rules and without, so a change of rules lays
// nothing out again. The tooltip gives the rows on the last page and the rules.
//
// The line is as high as the rows its figures take at its width, and grows (or shrinks)
// as they wrap onto more rows or fewer, so no empty band shows beneath it.
//
// The label's text is the whole line, as the accessibility bus reads it. It is drawn
// figure by figure, each figure on one row, the figures wrapping as the width needs, into
// a picture kept between frames (line_picture.h): a keystroke draws again only the
// digits it changed.
#include "line_picture.h"
#include "live_figures.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <optional>

class QTextBlock;
class QTextDocument;

namespace counter {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    // Shows the figures of `document`'s text, as it is now and after every edit.
    StatusLine(QTextDocument *document, QWidget *parent);

    TextFigures figures() const;

    // The paper and rules the 原稿用紙 figure counts under (400字詰め with the rules at
    // first).
    void set_rules(const ManuscriptRules &rules);
    const ManuscriptRules &rules() const { return m_rules; }

    // The rows that `line` takes at this width, wrapped as the line is drawn.
    int rows_for(QStringView line) const;

    // The figures a paragraph of the document carries, or none before it is counted.
    static const LineFigures *paragraph_figures(const QTextBlock &block);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void recount(int position, int removed, int added);
    void show_figures();
    void fit_height();
    // The width rows_for gives a word of the line, whole pixels.
    int word_width(QStringView word) const;

    QPointer<QTextDocument> m_document;
    // The sums of the figures that the paragraphs carry. Shared with them: a paragraph's
    // figures may outlive this line when the document is deleted after it.
    std::shared_ptr<LineFigures> m_sums;
    ManuscriptRules m_rules;
    // What the tooltip was last written for.
    struct NoteKey {
        qint64 pages = -1;
        qint64 last_page_rows = -1;
        ManuscriptRules rules;
        bool operator==(const NoteKey &) const = default;
    };
    NoteKey m_note_key;
    // The line as drawn.
    LinePicture m_picture;
    // The line with its digits made alike (where the face gives all digits one advance,
    // they wrap alike) when its rows were last found: a keystroke that only moves
    // numbers on does not measure the line again.
    QString m_fitted_shape;
    int m_fitted_width = -1;
    QFont m_fitted_font;
    bool m_digits_alike = false;
    // The widths of the words for the face they were measured in: the captions by their
    // text, and the advances of the number characters where the face sets a number as
    // its characters side by side.
    struct WordWidths {
        QFont font;
        std::optional<QFontMetricsF> metrics;
        std::map<QString, int, std::less<>> captions;
        std::optional<bool> numbers_compose;
        std::array<qreal, 11> number_advances{};
    };
    mutable WordWidths m_word_widths;
};

}  // namespace counter
