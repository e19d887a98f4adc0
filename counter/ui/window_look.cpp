#include "window_look.h"
#include "app_setup.h"
#include "program_icon.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace counter {

QRect twips_rect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

namespace {

QFont bold_font(const QString &family, qreal points)
{
    QFont font;
    font.setFamilies(designed_families(family));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

QFont gothic_font(qreal points) { return bold_font(u"ＭＳ Ｐゴシック"_s, points); }

QFont system_font(qreal points) { return bold_font(u"System"_s, points); }

void name_control(QWidget *control, const char *design_name, const QString &heard_name)
{
    control->setObjectName(QString::fromLatin1(design_name));
    control->setAccessibleDescription(QString::fromLatin1(design_name));
    if (!heard_name.isEmpty())
        control->setAccessibleName(heard_name);
}

void set_face_colour(QPushButton *button, const QColor &face)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, face);
    button->setPalette(palette);
}

HatchShape::HatchShape(const QColor &colour, Qt::BrushStyle style, QWidget *parent)
    : QWidget(parent), m_brush(colour, style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HatchShape::paintEvent(QPaintEvent *event)
{
    // The hatch styles are 8 x 8 patterns in device pixels, so on a high-dpi screen they
    // would come out twice as dense and half as thick. One tile drawn at ratio 1 and used
    // as a texture scales with the window like everything else.
    if (m_tile.isNull()) {
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter tile_painter(&tile);
        tile_painter.fillRect(tile.rect(), m_brush);
        m_tile = tile;
    }
    // The toolkit hands a textured fill of 96 device rows or more to its paint threads
    // and waits for them: the first frame would wait for threads to be made and, on a busy
    // machine, for a processor to run them. In bands of 64 rows the window's own thread
    // fills them; the tiles line up with the widget, not with the band.
    const int rows = std::max(1, int(64 / std::max(devicePixelRatioF(), 1.0)));
    const QRect area = event->rect() & rect();
    const QBrush texture(m_tile);
    QPainter painter(this);
    for (int top = area.top(); top <= area.bottom(); top += rows)
        painter.fillRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)), texture);
}

QIcon quellatto_icon() { return desktop_look::program_icon(u"quellatto"_s); }

}  // namespace counter
