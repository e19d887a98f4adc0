#pragma once
// An icon engine that makes its icon only when the icon is first drawn or measured: a
// window given such an icon at its start opens no image until it shows one.
#include <QIcon>
#include <QIconEngine>

namespace desktop_look {

class IconAtFirstUse : public QIconEngine {
public:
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

protected:
    // The icon, made once at its first use.
    virtual QIcon make() const = 0;
    QIcon &icon()
    {
        if (!m_made) {
            m_made = true;
            m_icon = make();
        }
        return m_icon;
    }

private:
    QIcon m_icon;   // make()'s, once m_made
    bool m_made = false;
};

}  // namespace desktop_look
