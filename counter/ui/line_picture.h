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
    // A word or a digit laid out once: where it may paint, relative to where it is drawn
    // (a generous rectangle: it covers the glyphs' ink and the word's cell).
    struct Piece {
        QStaticText text;
        qreal width = 0;
        QRectF ink;
    };
    // One piece at its place in the picture.
    struct Item {
        const Piece *piece = nullptr;
        QPointF at;
        QRectF ink() const { return piece->ink.translated(at); }
        bool operator==(const Item &) const = default;
    };

    const Piece &piece(QStringView text);
    const Piece &number_character(QChar c);
    bool digits_compose();
    std::vector<Item> lay_out(QStringView line);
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
    // Whether the face sets a number as its digits' pieces side by side, to the pixel;
    // asked once a face.
    std::optional<bool> m_digits_compose;
    QString m_line;                  // the line the image shows
    std::vector<Item> m_items;       // its pieces as drawn in the image
    QImage m_image;
};

}  // namespace counter
