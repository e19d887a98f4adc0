#include "designed_fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <thread>

namespace desktop_look {

namespace {

// The one reading of the configuration, started and joined on the main thread only.
std::thread &configuration_reading()
{
    static std::thread reading;
    return reading;
}

void finish_reading_configuration()
{
    if (configuration_reading().joinable())
        configuration_reading().join();
}

bool more_than_one_processor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
}

}  // namespace

FontConfigurationReading::FontConfigurationReading()
{
    // The toolkit's font database begins with the same call when a window first needs a
    // font; made here, it finds the configuration read (its XML files parsed and its
    // caches opened) and goes straight on to list the faces.
    if (!configuration_reading().joinable() && more_than_one_processor())
        configuration_reading() = std::thread([] { FcInit(); });
}

FontConfigurationReading::~FontConfigurationReading()
{
    finish_reading_configuration();
}

void install_designed_fonts()
{
    // Two readings at once would each parse the configuration: the database waits for ours.
    finish_reading_configuration();

    // IPAPGothic when it is installed, then every other face that writes Japanese.
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList faces;
    if (japanese.contains(QStringLiteral("IPAPGothic")) || japanese.isEmpty())
        faces.append(QStringLiteral("IPAPGothic"));
    for (const QString &family : japanese) {
        if (!faces.contains(family))
            faces.append(family);
    }
    for (const QString &designed : {QString::fromUtf16(designed_gothic), QStringLiteral("System")})
        QFont::insertSubstitutions(designed, faces);

    // One Japanese face draws every caption, Latin letters and kana alike, as on the
    // desktop the windows were designed for, rather than a Latin face that borrows its
    // kana from another. It also spares the start a second family: the toolkit's own
    // default would cost a fallback search in fontconfig for each script it draws.
    QFont base = QGuiApplication::font();
    base.setFamilies(designed_families(QString::fromUtf16(designed_gothic)));
    QGuiApplication::setFont(base);
}

QStringList designed_families(const QString &designed)
{
    // The first face only: a font that names one family looks for a face to borrow from
    // only when its face lacks a character, while one that names several has fontconfig
    // sort every face for each script and size it is drawn in, a cost paid before the
    // first window shows. The first face writes every character of the captions.
    const QStringList faces = QFont::substitutes(designed);
    return QStringList{faces.isEmpty() ? designed : faces.first()};
}

bool load_japanese_translations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace desktop_look
