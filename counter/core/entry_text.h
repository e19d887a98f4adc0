#pragma once
// The comparisons' entries are a few short pieces joined: one allocation each, since a
// long comparison makes millions of them.
#include <QString>
#include <QStringView>
#include <initializer_list>

namespace counter {

inline QString join_pieces(std::initializer_list<QStringView> pieces)
{
    qsizetype size = 0;
    for (QStringView piece : pieces)
        size += piece.size();
    QString entry;
    entry.reserve(size);
    for (QStringView piece : pieces)
        entry.append(piece);
    return entry;
}

}  // namespace counter
