// read_pdf and read_zip, forwarded to the document_formats module, opened on first use.
#include "format_readers.h"

#include "office_reader.h"
#include "pdf_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace documents {

namespace {

std::once_flag tried;
QByteArray chosen_file;             // set by use_format_readers_file before the first try
const FormatReaders *loaded = nullptr;

// Where the module may be, in order: beside the program; where the package installs it,
// from the program's folder; and, for a program of the build tree it was built in (the
// tests, the benchmarks), where that build put it. The build tree is never looked in by a
// program elsewhere: an installed program opens no code from a folder named at build time.
QList<QByteArray> candidate_files()
{
    if (!chosen_file.isEmpty())
        return {chosen_file};
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return {};
    const QString folder = QFileInfo(program).path();
    QList<QByteArray> files{
        QFile::encodeName(folder + QStringLiteral("/" FORMATS_FILE_NAME)),
        QFile::encodeName(QDir::cleanPath(folder + QStringLiteral("/" FORMATS_FROM_BIN "/" FORMATS_FILE_NAME))),
    };
    const QString tree = QFileInfo(QStringLiteral(FORMATS_BUILD_TREE)).canonicalFilePath();
    if (!tree.isEmpty() && program.startsWith(tree + u'/'))
        files.append(QByteArrayLiteral(FORMATS_BUILD_FILE));
    return files;
}

const FormatReaders *open_module()
{
    QByteArray problem = "the program's own path is unknown";
    for (const QByteArray &file : candidate_files()) {
        if (!QFileInfo::exists(QFile::decodeName(file))) {
            problem = file + ": no such file";
            continue;
        }
        // Never closed: its readers serve the rest of the process.
        void *module = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problem = ::dlerror();
            continue;
        }
        auto *entry = reinterpret_cast<FormatReadersEntry *>(::dlsym(module, format_readers_symbol));
        const FormatReaders *readers = entry ? entry() : nullptr;
        if (readers && readers->shape == format_readers_shape && std::strcmp(readers->stamp, FORMATS_STAMP) == 0)
            return readers;
        problem = file + ": made by another build";
    }
    qWarning("PDF and zip documents cannot be read: %s", problem.constData());
    return nullptr;
}

const FormatReaders *readers()
{
    std::call_once(tried, [] { loaded = open_module(); });
    return loaded;
}

DocumentInfo unavailable(Format format)
{
    DocumentInfo info;
    info.format = format;
    info.status = ReadStatus::Unavailable;
    return info;
}

}  // namespace

bool format_readers_available()
{
    return readers() != nullptr;
}

void use_format_readers_file(const QByteArray &path)
{
    chosen_file = path;
}

DocumentInfo read_pdf(QByteArrayView bytes, LineWriter &out)
{
    const FormatReaders *module = readers();
    return module ? module->read_pdf(bytes, out) : unavailable(Format::Pdf);
}

DocumentInfo read_zip(QByteArrayView bytes, LineWriter &out)
{
    const FormatReaders *module = readers();
    return module ? module->read_zip(bytes, out) : unavailable(Format::Unknown);
}

}  // namespace documents
