#include "app_setup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace counter {

bool load_japanese_translations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_ja"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

void install_designed_fonts()
{
    QStringList faces{u"IPAPGothic"_s};
    for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (!faces.contains(family))
            faces.append(family);
    }
    for (const QString &designed : {u"ＭＳ Ｐゴシック"_s, u"System"_s})
        QFont::insertSubstitutions(designed, faces);

    // One Japanese face draws every caption, Latin letters and kana alike, as on the
    // desktop the windows were designed for, rather than a Latin face that borrows its
    // kana from another. It also spares the start a second family: the toolkit's own
    // default would cost a fallback search in fontconfig for each script it draws.
    QFont base = QGuiApplication::font();
    base.setFamilies(designed_families(u"ＭＳ Ｐゴシック"_s));
    QGuiApplication::setFont(base);
}

QStringList designed_families(const QString &designed)
{
    const QStringList faces = QFont::substitutes(designed);
    return faces.isEmpty() ? QStringList{designed} : faces;
}

void prepare_application(QApplication &app)
{
    load_japanese_translations(app);
    install_designed_fonts();
    QApplication::setQuitOnLastWindowClosed(true);
    // Lets a desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quellatto"));
}

}  // namespace counter
