#include "program_icon.h"

#include <QDir>
#include <QIconEngine>

namespace desktop_look {

namespace {

class ReadAtFirstUse : public QIconEngine {
public:
    explicit ReadAtFirstUse(QStringList files) : m_files(std::move(files)) {}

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
    QIconEngine *clone() const override { return new ReadAtFirstUse(*this); }
    QString key() const override { return QStringLiteral("ReadAtFirstUse"); }

private:
    QIcon &icon()
    {
        if (!m_read) {
            m_read = true;
            for (const QString &file : m_files)
                m_icon.addFile(file);
        }
        return m_icon;
    }

    QStringList m_files;   // image files of the one icon, each in its own size
    QIcon m_icon;          // read from m_files once m_read
    bool m_read = false;
};

}  // namespace

QIcon program_icon(const QString &name)
{
    // Only the names are listed here; no image is opened.
    const QDir images(QStringLiteral(":/icons"));
    QStringList files;
    for (const QString &file : images.entryList({name + QStringLiteral("-*.png")}, QDir::Files))
        files.append(images.filePath(file));
    return files.isEmpty() ? QIcon() : QIcon(new ReadAtFirstUse(files));
}

}  // namespace desktop_look
