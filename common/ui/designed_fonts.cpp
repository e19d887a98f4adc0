#include "designed_fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <condition_variable>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <sched.h>
#include <thread>
#include <utility>

namespace desktop_look {

namespace {

const QString preferred_face = QStringLiteral("IPAPGothic");

// The reading of the font configuration begun by a FontConfigurationReading: its thread
// parses the configuration, and then, once the application exists, lists the faces into
// the toolkit's font database. The thread object is started and joined on the main
// thread only; the first three flags pass between the two under the mutex, and `ahead`
// is the main thread's alone.
struct Reading {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool configured = false;   // the configuration is read
    bool go_on = false;        // the application exists: list the faces
    bool stop = false;         // list nothing: the faces are listed on the main thread
    bool ahead = false;        // installed ahead: the preferred face not yet looked for
};

Reading &reading()
{
    // Never destroyed: a process that leaves by exit() must not find a thread object
    // still joinable among its statics.
    static Reading *const r = new Reading;
    return *r;
}

void read_configuration()
{
    Reading &r = reading();
    FcInit();
    std::unique_lock lock(r.mutex);
    r.configured = true;
    r.changed.notify_all();
    r.changed.wait(lock, [&r] { return r.go_on || r.stop; });
    if (!r.go_on)
        return;
    lock.unlock();
    // Holds the database's own lock while it lists: a window being built on the main
    // thread meanwhile waits there for its first face, and never lists them a second time.
    QFontDatabase::families(QFontDatabase::Japanese);
}

void end_reading()
{
    Reading &r = reading();
    if (!r.thread.joinable())
        return;
    {
        const std::lock_guard lock(r.mutex);
        if (!r.go_on)
            r.stop = true;
        r.changed.notify_all();
    }
    r.thread.join();
}

// Tells the thread that the application exists: it lists the faces once the
// configuration is read. The application's end waits for it, should no window need one.
void application_exists()
{
    Reading &r = reading();
    {
        const std::lock_guard lock(r.mutex);
        if (r.go_on)
            return;
        r.go_on = true;
    }
    r.changed.notify_all();
    qAddPostRoutine(end_reading);
}

void configuration_read()
{
    Reading &r = reading();
    std::unique_lock lock(r.mutex);
    r.changed.wait(lock, [&r] { return r.configured; });
}

bool more_than_one_processor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
}

// Whether fontconfig has the preferred face for Japanese, asked without the toolkit's
// database: the face the toolkit lists for Japanese when this finds it.
bool preferred_face_installed()
{
    FcPattern *pattern = FcPatternCreate();
    const QByteArray family = preferred_face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>("ja"));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *found = FcFontList(nullptr, pattern, objects);
    const bool installed = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return installed;
}

// The designed faces drawn in `faces` (the first draws them; the others are substitutes
// too), and the first the default font.
void install_faces(const QStringList &faces)
{
    for (const QString &designed : {QString::fromUtf16(designed_gothic), QStringLiteral("System")}) {
        QFont::removeSubstitutions(designed);
        QFont::insertSubstitutions(designed, faces);
    }
    // One Japanese face draws every caption, Latin letters and kana alike, as on the
    // desktop the windows were designed for, rather than a Latin face that borrows its
    // kana from another. It also spares the start a second family: the toolkit's own
    // default would cost a fallback search in fontconfig for each script it draws.
    QFont base = QGuiApplication::font();
    base.setFamilies(designed_families(QString::fromUtf16(designed_gothic)));
    QGuiApplication::setFont(base);
}

// IPAPGothic when it is installed, then every other face that writes Japanese.
QStringList installed_faces()
{
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList faces;
    if (japanese.contains(preferred_face) || japanese.isEmpty())
        faces.append(preferred_face);
    for (const QString &family : japanese) {
        if (!faces.contains(family))
            faces.append(family);
    }
    return faces;
}

}  // namespace

FontConfigurationReading::FontConfigurationReading()
{
    // The toolkit's font database begins with the same call when a window first needs a
    // font; made here, it finds the configuration read (its XML files parsed and its
    // caches opened) and goes straight on to list the faces.
    Reading &r = reading();
    if (r.thread.joinable() || !more_than_one_processor())
        return;
    {
        const std::lock_guard lock(r.mutex);
        r.configured = r.go_on = r.stop = r.ahead = false;
    }
    r.thread = std::thread(read_configuration);
}

FontConfigurationReading::~FontConfigurationReading()
{
    end_reading();
}

void FontConfigurationReading::finish() const
{
    if (!reading().thread.joinable())
        return;
    end_reading();
    // The faces are listed now: the designed faces' substitutes made whole, as
    // install_designed_fonts() makes them without a reading.
    install_faces(installed_faces());
}

void install_designed_fonts()
{
    if (reading().thread.joinable()) {
        // The preferred face is the designed faces' first substitute whatever else is
        // installed: the windows are built with it while the thread lists the faces.
        install_designed_fonts_ahead();
        wait_for_font_configuration();
        return;
    }
    install_faces(installed_faces());
}

void install_designed_fonts_ahead()
{
    if (!reading().thread.joinable()) {
        install_designed_fonts();
        return;
    }
    application_exists();
    reading().ahead = true;
    install_faces({preferred_face});
}

void wait_for_font_configuration()
{
    Reading &r = reading();
    if (!r.thread.joinable())
        return;
    configuration_read();
    if (!std::exchange(r.ahead, false) || preferred_face_installed())
        return;
    // Taken for installed ahead, and missing: the installed faces listed first, before
    // any control measures its text, as without a reading.
    end_reading();
    install_faces(installed_faces());
    // The controls built meanwhile took the default font as it was: they take it again.
    QEvent change(QEvent::ApplicationFontChange);
    for (QWidget *widget : QApplication::allWidgets())
        QCoreApplication::sendEvent(widget, &change);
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
