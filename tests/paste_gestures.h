#pragma once
// What a clipboard may hold when the user pastes, and the three ways to paste into a
// multi-line box, for the window tests of both programs. Header-only.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

namespace paste {

// Nothing: the clipboard was cleared. NoFormats: data without a single format, which is
// what a clipboard whose owner has gone reads as. ImageOnly: a picture and no text.
// EmptyText: plain text of no characters.
enum class Held { Nothing, NoFormats, ImageOnly, EmptyText, Text };
enum class Gesture { CtrlV, ShiftInsert, MiddleButton };

// The text Held::Text puts on the clipboard.
inline QString pasted_text() { return QStringLiteral("鳥"); }

// Puts `held` on the clipboard, and on the selection the middle button pastes where the
// window system keeps one.
inline void hold(Held held)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection())
            continue;
        if (held == Held::Nothing) {
            clipboard->clear(mode);
            continue;
        }
        auto *data = new QMimeData;
        if (held == Held::ImageOnly) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        } else if (held == Held::Text) {
            data->setText(pasted_text());
        } else if (held == Held::EmptyText) {
            data->setText(QString());
        }
        clipboard->setMimeData(data, mode);
    }
}

// Pastes into `box` at its cursor; the middle button clicks `target` at `at`.
inline void paste_into(QWidget *box, Gesture gesture, QWidget *target, QPoint at)
{
    box->setFocus();
    switch (gesture) {
    case Gesture::CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Gesture::ShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Gesture::MiddleButton:
        QTest::mouseClick(target, Qt::MiddleButton, {}, at);
        break;
    }
}

// A multi-line box, at its cursor.
inline void paste_into(QPlainTextEdit *box, Gesture gesture)
{
    paste_into(box, gesture, box->viewport(), box->cursorRect(box->textCursor()).center());
}

// A one-line box: the middle button pastes where it clicks, in the middle.
inline void paste_into(QLineEdit *box, Gesture gesture)
{
    paste_into(box, gesture, box, box->rect().center());
}

// Whether `gesture` with `held` on the clipboard inserts text into an editable box: only
// text does, and the middle button only where there is a selection to paste.
inline bool inserts(Held held, Gesture gesture)
{
    return held == Held::Text
        && (gesture != Gesture::MiddleButton || QGuiApplication::clipboard()->supportsSelection());
}

// The rows "<what is held>, <gesture>", every pair, with columns "held" and "gesture".
inline void add_rows()
{
    QTest::addColumn<Held>("held");
    QTest::addColumn<Gesture>("gesture");
    const struct {
        const char *name;
        Held held;
    } holds[] = {
        {"empty clipboard", Held::Nothing},
        {"owner gone, no formats", Held::NoFormats},
        {"image only", Held::ImageOnly},
        {"empty text", Held::EmptyText},
        {"text is pasted", Held::Text},
    };
    const struct {
        const char *name;
        Gesture gesture;
    } gestures[] = {
        {"Ctrl+V", Gesture::CtrlV},
        {"Shift+Insert", Gesture::ShiftInsert},
        {"middle button", Gesture::MiddleButton},
    };
    for (const auto &h : holds) {
        for (const auto &g : gestures)
            QTest::addRow("%s, %s", h.name, g.name) << h.held << g.gesture;
    }
}

}  // namespace paste

Q_DECLARE_METATYPE(paste::Held)
Q_DECLARE_METATYPE(paste::Gesture)
