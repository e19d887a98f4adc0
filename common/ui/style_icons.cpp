#include "style_icons.h"

#include "icon_at_first_use.h"

#include <QApplication>
#include <QImageReader>
#include <QPointer>
#include <QProxyStyle>

namespace desktop_look {

namespace {

// An icon the style gives only once it is first used, asked with the same pixmap and widget.
class AskedAtFirstUse : public IconAtFirstUse {
public:
    AskedAtFirstUse(const QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    bool isNull() override { return icon().isNull(); }
    QIconEngine *clone() const override { return new AskedAtFirstUse(*this); }
    QString key() const override { return QStringLiteral("AskedAtFirstUse"); }

private:
    QIcon make() const override { return m_style ? m_style->standardIcon(m_which, nullptr, m_widget) : QIcon(); }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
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

private:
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
