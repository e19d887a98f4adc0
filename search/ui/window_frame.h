#pragma once
// The desktop frame around Form1: a menu bar above its designed client area and a status
// bar below it, as a desktop window frames its client area.
//
// Form1 is the client area and keeps exactly its designed size and its controls' places;
// the frame is the top-level window, the client area plus the two bars. Form1 builds its
// frame and owns it: the frame lives exactly as long as Form1, closing either closes both,
// and showing or hiding Form1 shows or hides the frame.
#include <QWidget>

class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QVBoxLayout;

namespace search {

class WindowFrame : public QWidget {
    Q_OBJECT
public:
    // Makes `client` the frame's client area. The frame takes the client's window flags,
    // title and icon; the client becomes an ordinary child.
    explicit WindowFrame(QWidget *client);

    QMenuBar *menu_bar() const { return m_menu_bar; }
    // A menu of the menu bar, added at its end (menus read left to right in build order).
    QMenu *add_menu(const QString &title, const char *object_name);

    QStatusBar *status_bar() const { return m_status_bar; }
    // The status bar's text (the label Status1 in it).
    void set_status_text(const QString &text);
    QString status_text() const;

    // The height the two bars add to the client area, in logical pixels.
    int bars_height() const;
    // Sizes the frame so that the client area has the client's current size.
    void fit_client();

protected:
    // The client decides: it may refuse, and it stops what it runs.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_client;
    QVBoxLayout *m_layout = nullptr;
    QMenuBar *m_menu_bar = nullptr;
    QStatusBar *m_status_bar = nullptr;
    QLabel *m_status1 = nullptr;
};

}  // namespace search
