#pragma once
// A single-line box holds one line: a paste (or a drop) that brings line breaks is cut at
// its first one, the text around the insertion kept. A line break left in such a box
// would be invisible and would make the phrase one no line can hold.
#include <QString>

class QLineEdit;

namespace search {

// `text` after an insertion that ends at `cursor`, in a box whose text held no line break
// before: the inserted part cut at its first line break (CR, LF, U+2028, U+2029), the
// text after the insertion kept; `cursor` moves to the cut.
void cut_at_first_line_break(QString &text, int &cursor);

// Makes `box` cut every insertion so.
void keep_single_line(QLineEdit *box);

}  // namespace search
