#include "paste_safe_box.h"

#include <QMimeData>

PasteSafeBox::PasteSafeBox(QWidget *parent) : QPlainTextEdit(parent) {}

bool PasteSafeBox::holds_text(const QMimeData *source)
{
    // formats() first: it is what the toolkit reads without looking, and a data object
    // with no formats answers every other question with nothing. The text itself is not
    // read here: from another program's clipboard that is a transfer, and the insertion
    // reads it once (an empty one inserts nothing).
    return source && !source->formats().isEmpty() && source->hasText();
}

bool PasteSafeBox::canInsertFromMimeData(const QMimeData *source) const
{
    // Also what enables 貼り付け in the context menu and accepts a drop.
    return holds_text(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PasteSafeBox::insertFromMimeData(const QMimeData *source)
{
    if (holds_text(source))
        QPlainTextEdit::insertFromMimeData(source);
}
