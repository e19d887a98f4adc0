#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace search {

namespace {

const QString designed_gothic = QStringLiteral("ＭＳ Ｐゴシック");

}  // namespace

void install_designed_fonts()
{
    QStringList faces{QStringLiteral("IPAPGothic")};
    for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (!faces.contains(family))
            faces.append(family);
    }
    QFont::insertSubstitutions(designed_gothic, faces);
    QFont::insertSubstitutions(QStringLiteral("System"), faces);

    // One Japanese face draws every caption, Latin letters and kana alike, as on the
    // desktop the window was designed for, rather than a Latin face that borrows its
    // kana from another. It also spares the start a second family: the toolkit's own
    // default would cost a fallback search in fontconfig for each script it draws.
    QFont base = QGuiApplication::font();
    base.setFamilies(gothic_families());
    QGuiApplication::setFont(base);
}

QStringList gothic_families()
{
    const QStringList faces = QFont::substitutes(designed_gothic);
    return faces.isEmpty() ? QStringList{designed_gothic} : faces;
}

}  // namespace search
