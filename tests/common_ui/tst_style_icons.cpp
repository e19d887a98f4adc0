// The style both programs install draws what the toolkit's own style draws: the same
// standard icons and a narrow menu bar's overflow button with the same pixels.
#include "style_icons.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QProxyStyle>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A window too narrow for its menu bar's menus, with a list long enough for both scroll
// bars, shown.
struct NarrowWindow {
    QWidget window;
    QMenuBar *bar = new QMenuBar(&window);
    QListWidget *list = new QListWidget(&window);
    NarrowWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setMenuBar(bar);
        layout->addWidget(list);
        for (const char *title : {"ファイル", "編集", "表示", "オプション", "ヘルプ"})
            bar->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("doc%1.txt ").arg(i, 5, 10, QLatin1Char('0')).repeated(3));
        list->setCurrentRow(120);
        window.resize(130, 260);
        window.show();
    }
    QToolButton *overflow() const { return bar->findChild<QToolButton *>(); }
    QImage picture() { return window.grab().toImage(); }
};

}  // namespace

class tst_StyleIcons : public QObject {
    Q_OBJECT

private slots:
    void standard_icons_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("which");
        QTest::newRow("open folder") << QStyle::SP_DirOpenIcon;
        QTest::newRow("closed folder") << QStyle::SP_DirClosedIcon;
        QTest::newRow("overflow, horizontal") << QStyle::SP_ToolBarHorizontalExtensionButton;
        QTest::newRow("overflow, vertical") << QStyle::SP_ToolBarVerticalExtensionButton;
    }
    void standard_icons()
    {
        QFETCH(QStyle::StandardPixmap, which);
        const std::unique_ptr<QStyle> style(desktop_look::make_style());
        const QStyle *base = static_cast<QProxyStyle *>(style.get())->baseStyle();
        const QIcon ours = style->standardIcon(which);
        const QIcon toolkit = base->standardIcon(which);
        QVERIFY(!toolkit.isNull());
        QCOMPARE(ours.isNull(), false);
        QCOMPARE(ours.availableSizes(), toolkit.availableSizes());
        for (const int side : {8, 16, 24, 32}) {
            const QImage mine = ours.pixmap(side).toImage();
            QCOMPARE(mine.size(), toolkit.pixmap(side).size());
            QCOMPARE(mine, toolkit.pixmap(side).toImage());
            QCOMPARE(ours.pixmap(side, QIcon::Disabled).toImage(), toolkit.pixmap(side, QIcon::Disabled).toImage());
        }
    }

    // The whole window, the overflow button's icon asked of the style only when the button
    // is drawn: it must still be there, and the same, when the window is narrowed.
    void narrow_window_draws_the_same()
    {
        QImage toolkit;
        {
            NarrowWindow narrow;
            QVERIFY(QTest::qWaitForWindowExposed(&narrow.window));
            QVERIFY(narrow.overflow() && narrow.overflow()->isVisible());
            QVERIFY(narrow.list->verticalScrollBar()->isVisible() && narrow.list->horizontalScrollBar()->isVisible());
            toolkit = narrow.picture();
        }
        desktop_look::install_style();
        NarrowWindow narrow;
        QVERIFY(QTest::qWaitForWindowExposed(&narrow.window));
        QVERIFY(narrow.overflow() && narrow.overflow()->isVisible());
        QVERIFY(!narrow.overflow()->icon().isNull());
        QCOMPARE(narrow.picture(), toolkit);
    }
};

QTEST_MAIN(tst_StyleIcons)
#include "tst_style_icons.moc"
