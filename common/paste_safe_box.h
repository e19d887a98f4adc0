#pragma once
// A multi-line box that looks at what a paste or a drop hands it before the toolkit does.
//
// A clipboard whose owner has gone (the program that copied has closed, and no clipboard
// manager took the text over) reads as data with no formats at all, and the toolkit's own
// insertion takes the first format of that empty list: the program dies and the text in
// the box is lost. So the box inserts only when it is handed text: no data, data without
// formats, and data without text (an image alone) insert nothing and leave the box as it
// was. This covers Ctrl+V, Shift+Insert, the middle button, the context menu and a drop,
// which all end in the same two calls.
#include <QPlainTextEdit>

class QMimeData;

class PasteSafeBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PasteSafeBox(QWidget *parent = nullptr);

    // Whether `source` offers text: false for no data, data without formats, and data
    // without text (an image alone).
    static bool holds_text(const QMimeData *source);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
