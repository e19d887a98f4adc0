// The designed faces come out the same whether the font configuration was read on a thread
// of its own from before the application, as both programs start, or not at all: the
// default font, the face a designed font asks for, and the substitutes' whole list.
#include "designed_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const QString designed = QString::fromUtf16(desktop_look::designed_gothic);

// The faces as the toolkit lists them, IPAPGothic first when it writes Japanese, named as
// the substitutes keep them (in lower case).
QStringList expected_faces()
{
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList faces;
    if (japanese.contains(QStringLiteral("IPAPGothic")) || japanese.isEmpty())
        faces.append(QStringLiteral("IPAPGothic"));
    for (const QString &family : japanese) {
        if (!faces.contains(family))
            faces.append(family);
    }
    for (QString &face : faces)
        face = face.toLower();
    return faces;
}

}  // namespace

class tst_DesignedFonts : public QObject {
    Q_OBJECT
public:
    explicit tst_DesignedFonts(const desktop_look::FontConfigurationReading &reading)
        : m_reading(reading)
    {
    }

private slots:
    void read_ahead_then_finished()
    {
        // Installed ahead, as Vornilex does, while the thread may still be reading the
        // configuration; a label built once it is read waits for the faces, and is drawn
        // in the first.
        desktop_look::install_designed_fonts_ahead();
        desktop_look::wait_for_font_configuration();
        QLabel label(QStringLiteral("検索語句"));
        const QString drawn = QFontInfo(label.font()).family();
        m_reading.finish();
        const QStringList faces = expected_faces();
        QVERIFY(!faces.isEmpty());
        QCOMPARE(drawn.toLower(), faces.first());
        QCOMPARE(QFont::substitutes(designed), faces);
        QCOMPARE(QFont::substitutes(QStringLiteral("System")), faces);
        QCOMPARE(QGuiApplication::font().families(), QStringList{faces.first()});
        QCOMPARE(desktop_look::designed_families(designed), QStringList{faces.first()});
    }

    void installed_again_the_same()
    {
        // A second reading, left to its end or finished after the install that waits for
        // the configuration (as Quellatto's), and an install without one change
        // nothing, and never wait for good.
        const QStringList before = QFont::substitutes(designed);
        {
            const desktop_look::FontConfigurationReading unused;
        }
        const desktop_look::FontConfigurationReading again;
        desktop_look::install_designed_fonts();
        again.finish();
        QCOMPARE(QFont::substitutes(designed), before);
        desktop_look::install_designed_fonts();
        QCOMPARE(QFont::substitutes(designed), before);
        QCOMPARE(QGuiApplication::font().families(), QStringList{before.first()});
    }

    void preferred_face_missing()
    {
        // Without IPAPGothic (fontconfig told to reject it), a window begun ahead is still
        // built in the face the toolkit lists first, its earlier controls too: checked in
        // a process of its own, whose reading starts under that configuration.
        if (!QFontDatabase::families(QFontDatabase::Japanese).contains(QStringLiteral("IPAGothic")))
            QSKIP("no second Japanese face installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                     "<fontconfig><include>/etc/fonts/fonts.conf</include><selectfont><rejectfont>"
                     "<pattern><patelt name=\"family\"><string>IPAPGothic</string></patelt></pattern>"
                     "</rejectfont></selectfont></fontconfig>\n");
        config.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--without-preferred-face")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    }

private:
    const desktop_look::FontConfigurationReading &m_reading;
};

// The child of preferred_face_missing(): 0 when every face is the one first listed.
int without_preferred_face(int argc, char *argv[])
{
    const desktop_look::FontConfigurationReading reading;
    QApplication app(argc, argv);
    desktop_look::install_designed_fonts_ahead();
    QWidget before;   // built while the configuration is read, as Vornilex's lists are
    desktop_look::wait_for_font_configuration();
    QLabel label(QStringLiteral("検索語句"));
    reading.finish();
    const QStringList faces = expected_faces();
    const QString drawn_before = QFontInfo(before.font()).family().toLower();
    const QString drawn = QFontInfo(label.font()).family().toLower();
    if (faces.isEmpty() || faces.first() == QStringLiteral("ipapgothic") || drawn != faces.first()
        || drawn_before != faces.first() || QFont::substitutes(designed) != faces) {
        std::fprintf(stderr, "first face %s, drawn %s, before %s\n", qPrintable(faces.value(0)),
                     qPrintable(drawn), qPrintable(drawn_before));
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--without-preferred-face") == 0)
        return without_preferred_face(argc, argv);
    // As the programs' main: the reading begins before the application exists.
    const desktop_look::FontConfigurationReading reading;
    QApplication app(argc, argv);
    tst_DesignedFonts test(reading);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designed_fonts.moc"
