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
// The label's text is the whole line, as the accessibility bus reads it. It is drawn
// figure by figure, each figure on one row, the figures wrapping as the width needs, into
// a picture kept between frames (line_picture.h): a keystroke draws again only the
// digits it changed.
#include "line_picture.h"
#include "live_figures.h"

#include <QLabel>
#include <QPointer>
#include <memory>

class QTextDocument;

namespace counter {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    // Shows the figures of `document`'s text, as it is now and after every edit.
    StatusLine(QTextDocument *document, QWidget *parent);

    TextFigures figures() const;

    // The rows that the figures of the largest text a box can hold take at this width:
    // the line's fixed height, so no figure is ever cut, however large the counts grow.
    int rows_for_largest_text() const;
    // The rows that `line` takes at this width, wrapped as the line is drawn.
    int rows_for(QStringView line) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void recount(int position, int removed, int added);
    void show_figures();

    QPointer<QTextDocument> m_document;
    // The sums of the figures that the paragraphs carry. Shared with them: a paragraph's
    // figures may outlive this line when the document is deleted after it.
    std::shared_ptr<LineFigures> m_sums;
    // The line as drawn.
    LinePicture m_picture;
};

}  // namespace counter
