#include "program_icon.h"

#include "icon_at_first_use.h"

#include <QDir>

namespace desktop_look {

namespace {

class ReadAtFirstUse : public IconAtFirstUse {
public:
    explicit ReadAtFirstUse(QStringList files) : m_files(std::move(files)) {}

    QIconEngine *clone() const override { return new ReadAtFirstUse(*this); }
    QString key() const override { return QStringLiteral("ReadAtFirstUse"); }

private:
    QIcon make() const override
    {
        QIcon icon;
        for (const QString &file : m_files)
            icon.addFile(file);
        return icon;
    }

    QStringList m_files;   // image files of the one icon, each in its own size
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
