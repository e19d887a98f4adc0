// A paste never crashes a box nor loses its text, whatever the clipboard holds: every
// box of the three windows, by every paste gesture.
#include "../paste_gestures.h"
#include "form1.h"
#include "form3.h"
#include "window_driver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace driver;
using paste::Gesture;
using paste::Held;

class TstPaste : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { close_all(); }

    void paste_into_every_box_data() { paste::add_rows(); }
    void paste_into_every_box();
};

void TstPaste::paste_into_every_box()
{
    QFETCH(Held, held);
    QFETCH(Gesture, gesture);
    const QString kept = u"犬\r\n猫"_s;

    const std::function<counter::QuellattoWindow *()> windows[] = {
        [] { return show_new<counter::Form1>(); },
        [] { return show_new<counter::Form2>(); },
        [] { return show_new<counter::Form3>(); },
    };
    for (const auto &open : windows) {
        counter::QuellattoWindow *window = open();
        const QList<QPlainTextEdit *> boxes = window->findChildren<QPlainTextEdit *>();
        QVERIFY(!boxes.isEmpty());
        for (QPlainTextEdit *box : boxes) {
            counter::set_box_text(box, kept);
            box->moveCursor(QTextCursor::End);
            paste::hold(held);
            paste::paste_into(box, gesture);
            const QString expected = paste::inserts(held, gesture) && !box->isReadOnly()
                ? kept + paste::pasted_text()
                : kept;
            QVERIFY2(counter::box_text(box) == expected,
                     qPrintable(window->objectName() + u'.' + box->objectName()));
        }
        // The one-line boxes read the clipboard's text through the toolkit, which looks
        // before it reads; the middle button pastes where it clicks.
        for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
            box->setText(u"猫"_s);
            box->end(false);
            paste::hold(held);
            paste::paste_into(box, gesture);
            const qsizetype expected = paste::inserts(held, gesture) && !box->isReadOnly()
                ? 1 + paste::pasted_text().size()
                : 1;
            QVERIFY2(box->text().size() == expected && box->text().contains(u'猫'),
                     qPrintable(window->objectName() + u'.' + box->objectName()));
        }
        window->close();
    }
}

QTEST_MAIN(TstPaste)
#include "tst_paste.moc"
