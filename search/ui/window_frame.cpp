#include "window_frame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace search {

WindowFrame::WindowFrame(QWidget *client)
    : QWidget(nullptr, client->windowFlags() | Qt::Window),
      m_client(client)
{
    setObjectName(QStringLiteral("Form1Frame"));
    // Automation finds the window by the design name of what it frames.
    setAccessibleDescription(client->accessibleDescription());
    setWindowTitle(client->windowTitle());
    setWindowIcon(client->windowIcon());

    m_menu_bar = new QMenuBar(this);
    m_menu_bar->setObjectName(QStringLiteral("MenuBar1"));
    // A desktop with a global menu would take the bar out of the window, and with it the
    // height the client area's size rule counts on.
    m_menu_bar->setNativeMenuBar(false);

    m_status_bar = new QStatusBar(this);
    m_status_bar->setObjectName(QStringLiteral("StatusBar1"));
    m_status1 = new QLabel(m_status_bar);
    m_status1->setObjectName(QStringLiteral("Status1"));
    // No accessible name: it would hide the live text from the bus, as for the labels.
    m_status1->setAccessibleDescription(QStringLiteral("Status1"));
    m_status1->setTextFormat(Qt::PlainText);
    // A long folder path must not widen the window: the text is cut, not the frame grown.
    m_status1->setMinimumWidth(0);
    m_status1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status_bar->addWidget(m_status1, 1);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The designed window has no minimum size; the layout must not impose one.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setMenuBar(m_menu_bar);
    // The client keeps its hint-free window flags apart from the window type: Form1 still
    // reports the designed window's flags, while the frame is the window that has them.
    client->setParent(this, (client->windowFlags() & ~Qt::WindowType_Mask) | Qt::Widget);
    m_layout->addWidget(client, 1);
    m_layout->addWidget(m_status_bar);
}

QMenu *WindowFrame::add_menu(const QString &title, const char *object_name)
{
    QMenu *menu = m_menu_bar->addMenu(title);
    menu->setObjectName(QLatin1String(object_name));
    return menu;
}

void WindowFrame::set_status_text(const QString &text)
{
    if (m_status1->text() != text)
        m_status1->setText(text);
}

QString WindowFrame::status_text() const
{
    return m_status1->text();
}

int WindowFrame::bars_height() const
{
    // Each bar is as high as its hint (the menu bar's for the width it has, since its
    // menus wrap in a narrow window): that is what the layout gives them.
    int menu = m_menu_bar->heightForWidth(std::max(1, m_client->width()));
    if (menu < 0)
        menu = m_menu_bar->sizeHint().height();
    return menu + m_status_bar->sizeHint().height();
}

void WindowFrame::fit_client()
{
    const QSize wanted(m_client->width(), m_client->height() + bars_height());
    if (size() != wanted)
        resize(wanted);
}

void WindowFrame::closeEvent(QCloseEvent *event)
{
    // Closing the client hides it, and with it this frame; a client that refuses keeps both.
    if (m_client->isHidden() || m_client->close())
        event->accept();
    else
        event->ignore();
}

}  // namespace search
