#include "program_icon.h"

#include "icon_at_first_use.h"

#include <QDir>
#include <QDirIterator>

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
    // Only the names are listed here; no image is opened. The names are matched here
    // rather than by a name filter, which the toolkit makes into a regular expression,
    // compiled to machine code, at every start.
    const QString prefix = name + u'-';
    QStringList files;
    for (QDirIterator images(QStringLiteral(":/icons"), QDir::Files); images.hasNext();) {
        const QString file = images.next();
        const QString shown = images.fileName();
        if (shown.size() >= prefix.size() + 4 && shown.startsWith(prefix, Qt::CaseInsensitive)
            && shown.endsWith(u".png", Qt::CaseInsensitive))
            files.append(file);
    }
    return files.isEmpty() ? QIcon() : QIcon(new ReadAtFirstUse(files));
}

}  // namespace desktop_look
