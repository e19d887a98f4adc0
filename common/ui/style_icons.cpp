#include "style_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComplex>

namespace desktop_look {

namespace {

// An icon the style gives only once it is first used, asked with the same pixmap and widget.
class AskedAtFirstUse : public QIconEngine {
public:
    AskedAtFirstUse(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine *clone() const override { return new AskedAtFirstUse(*this); }
    QString key() const override { return QStringLiteral("AskedAtFirstUse"); }

private:
    QIcon &icon()
    {
        if (!m_asked) {
            m_asked = true;
            if (m_style)
                m_icon = m_style->standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    QIcon m_icon;   // the style's, once m_asked
    bool m_asked = false;
};

class QuickIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (which) {
        case SP_ToolBarHorizontalExtensionButton:
        case SP_ToolBarVerticalExtensionButton:
            // Asked of the base style later with no option: only deferred when none is given.
            if (!option)
                return QIcon(new AskedAtFirstUse(baseStyle(), which, widget));
            break;
        case SP_DirOpenIcon:
        case SP_DirClosedIcon:
            if (QIcon::themeName().isEmpty()) {
                const QIcon built_in = read_png(which == SP_DirOpenIcon ? u"diropen-16.png" : u"dirclosed-16.png");
                if (!built_in.isNull())
                    return built_in;
            }
            break;
        default:
            break;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_ScrollBar && draw_in_bands(control, option, painter, widget))
            return;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // The toolkit paints a fill or a line of 96 device rows or more on its own threads
    // while the window's thread waits: a tall scroll bar takes three such waits (and, at
    // the first frame, making the threads). Drawn in bands of band_rows rows, each into a
    // small image of its own, every fill and line is short enough to be painted in place.
    // In the style the toolkit chooses here (Fusion), a vertical bar's pixels are the
    // same: its groove covers its whole rectangle with an opaque fill first, so every
    // later stroke blends over the same colours, and a band where any pixel is left
    // translucent is not used (the bar is then drawn directly, as it always was). A
    // horizontal bar is drawn directly: cut across its length, a few corner pixels of its
    // pieces come out differently. So is any bar of another style (a disabled bar of some
    // is a pattern, aligned to the device), and any drawn at other than one device pixel a
    // logical one, under a transform other than a whole-pixel shift (the bands' edges
    // could fall between device pixels), or with an opacity or a composition of its own.
    static constexpr int band_rows = 64;

    bool draw_in_bands(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                       const QWidget *widget) const
    {
        const QRect area = option->rect;
        const QTransform transform = painter->worldTransform();
        if (baseStyle()->name() != QLatin1String("fusion") || area.height() <= band_rows
            || area.width() > area.height() || !painter->device()
            || painter->device()->devicePixelRatio() != 1.0 || painter->opacity() != 1.0
            || painter->compositionMode() != QPainter::CompositionMode_SourceOver
            || transform.type() > QTransform::TxTranslate
            || transform.dx() != qRound(transform.dx()) || transform.dy() != qRound(transform.dy()))
            return false;
        QList<QImage> bands;
        for (int top = 0; top < area.height(); top += band_rows) {
            QImage image(area.width(), qMin(band_rows, area.height() - top), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter on_band(&image);
                on_band.setRenderHints(painter->renderHints());
                on_band.setFont(painter->font());
                on_band.setLayoutDirection(painter->layoutDirection());
                on_band.translate(-area.left(), -area.top() - top);
                baseStyle()->drawComplexControl(control, option, &on_band, widget);
            }
            if (!opaque(image))
                return false;
            bands.append(image);
        }
        for (int i = 0; i < bands.size(); ++i)
            painter->drawImage(area.topLeft() + QPoint(0, i * band_rows), bands[i]);
        return true;
    }

    static bool opaque(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) != 255)
                    return false;
            }
        }
        return true;
    }

    // The style's own image of a folder, the one it reads itself when no icon theme is
    // set, read as a PNG alone.
    static QIcon read_png(const char16_t *name)
    {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QString::fromUtf16(name), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    }
};

}  // namespace

QStyle *make_style()
{
    // Over the style the toolkit chose, so one asked for with -style or
    // QT_STYLE_OVERRIDE is still the one drawn.
    return new QuickIconStyle(QApplication::style()->name());
}

void install_style() { QApplication::setStyle(make_style()); }

}  // namespace desktop_look
