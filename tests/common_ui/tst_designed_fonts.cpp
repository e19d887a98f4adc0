// The designed faces come out the same whether the font configuration was read on a thread
// of its own from before the application, as both programs start, or not at all: the
// default font, the face a designed font asks for, and the substitutes' whole list.
#include "designed_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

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

private:
    const desktop_look::FontConfigurationReading &m_reading;
};

int main(int argc, char *argv[])
{
    // As the programs' main: the reading begins before the application exists.
    const desktop_look::FontConfigurationReading reading;
    QApplication app(argc, argv);
    tst_DesignedFonts test(reading);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designed_fonts.moc"
