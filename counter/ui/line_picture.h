#pragma once
// The status line's picture: its words drawn in rows, kept as an image between frames.
//
// The line is pieces between full-width blanks (the figures), each of words between
// blanks; a figure that would cross the right edge of the area starts a new row, and no
// figure is ever split. A number is set digit by digit from digits laid out once, where
// the face sets digits and separators side by side without kerning; a new line redraws
// only the area of the words and digits that changed. So a keystroke lays out no text,
// draws only the digits it moved on (and, clipped, what touches them), and the widget's
// paint is one copy of the picture.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QStaticText>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace counter {

class LinePicture {
public:
    // How the line is drawn: the widget's face and colours, its size, the area the words
    // take within it, and its screen's dots per inch and device pixel ratio.
    struct Look {
        QFont font;
        QColor background;
        QColor foreground;
        QSize size;
        QRect area;
        QSize dpi;
        qreal pixel_ratio = 1;
        bool operator==(const Look &) const = default;
    };

    // Brings the picture to `line` drawn with `look`; an unchanged line costs nothing.
    void show(const QString &line, const Look &look);
    // The picture as last shown, of the widget's size at its device pixel ratio.
    const QImage &image() const { return m_image; }

private:
    // A word or a digit laid out once, and the rectangle it may paint, relative to the
    // whole pixel left of where it is drawn: generous, it covers the glyphs' ink and the
    // word's cell.
    struct Piece {
        QString key;
        QStaticText text;
        qreal width = 0;
        QRect ink;
    };
    // One piece at its place in the picture.
    struct Item {
        const Piece *piece = nullptr;
        QPointF at;   // never left of or above the picture
        QRect ink() const { return piece->ink.translated(int(at.x()), int(at.y())); }
        bool operator==(const Item &) const = default;
    };

    void forget_pieces();
    const Piece &piece(QStringView text);
    const Piece &word_piece(std::size_t place, QStringView word);
    const Piece &number_character(QChar c);
    bool digits_compose();
    void lay_out(QStringView line, std::vector<Item> &items);
    void draw_all(const std::vector<Item> &items);
    void draw_changes(const std::vector<Item> &items);

    Look m_look;
    int m_space = 0;       // the advance of a blank between words
    int m_gap = 0;         // the advance of a full-width blank between figures
    int m_row = 0;         // the height of a row
    // Pieces by their text, for the look's face. Node-based: an Item's pointer stays
    // good while the map grows, and the items drawn go when it is cleared.
    std::map<QString, Piece, std::less<>> m_pieces;
    // The pieces of the number characters, by their place in number_characters.
    std::array<const Piece *, 11> m_number_pieces{};
    // The piece each word of the line had when last laid out, by the word's place: the
    // captions stay where they are, and are not looked up again.
    std::vector<const Piece *> m_word_pieces;
    // Whether the face sets a number as its digits' pieces side by side, to the pixel;
    // asked once a face, when a number first changes.
    std::optional<bool> m_digits_compose;
    QString m_line;                  // the line the image shows
    std::vector<Item> m_items;       // its pieces as drawn in the image
    QImage m_image;
    // Kept between lines for their storage: the items of the line being shown, the words
    // of a figure with their widths, the rectangles painted afresh.
    std::vector<Item> m_next_items;
    struct Word {
        const Piece *whole;   // none for a number set from its digits
        int width;
        QStringView text;
    };
    std::vector<Word> m_words;
    std::vector<QRect> m_changed;
};

}  // namespace counter
