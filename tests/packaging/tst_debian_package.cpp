// Builds the one Debian package with cpack, unpacks it with dpkg-deb into a scratch root
// and checks what a user of the package gets: both programs, their menu entries, icons and
// AppStream metadata, the copyright file, and the dependencies that make them start.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one tool run. `ok` starts false, so the early return in run() reports failure without
// setting it again.
struct Run {
    bool ok = false;
    QString output;
};

// Runs a tool to its end; ok only when it started, exited normally and returned 0.
Run run(const QString &program, const QStringList &args, int timeout_ms = 90'000)
{
    // Merged channels put the tool's stderr into `output` too, so a failed check prints the tool's
    // own complaints.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    // Both a failure to start and a run past `timeout_ms` (90 s by default) end here. kill()
    // followed by waitForFinished() reaps the child, and `output` then holds only the reason
    // instead of the tool's text.
    if (!p.waitForStarted() || !p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        r.output = program + u" did not run to its end: "_s + p.errorString();
        return r;
    }
    // Everything is read at once after the process has finished, because the merged channel was
    // never drained while it ran.
    r.output = QString::fromLocal8Bit(p.readAll());
    // A crash can still leave exit code 0, so the normal-exit check is needed as well.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// The value of `key=` in a desktop entry's [Desktop Entry] group, or a null string.
QString desktop_value(const QString &entry, const QString &key)
{
    // Scans every line of the text, not only one group, and returns the first whose start is
    // exactly `key=`. For example, "Exec=vornilex %F" with key "Exec" gives "vornilex %F".
    // "Name[ja]" must be passed whole, because "Name" alone would not match "Name[ja]=…".
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    // A missing key gives a null string, which the callers' isEmpty() checks treat as a failure.
    return {};
}

// These ids drive every per-program row: menu entry and metainfo paths, and the rows of the
// desktop-entry tests.
const QStringList app_ids = {u"org.example.vornilex"_s, u"org.example.quellatto"_s};

}  // namespace

class TstDebianPackage : public QObject {
    Q_OBJECT

private slots:
    // initTestCase builds and unpacks the package once. Every later slot only reads m_deb,
    // m_control and the unpacked tree under root().
    void initTestCase();
    void installs_data();
    void installs();
    void nothing_outside_usr_and_nothing_writable_by_others();
    void control_data();
    void control();
    void desktop_entry_names_installed_program_and_icon_data();
    void desktop_entry_names_installed_program_and_icon();
    void validators_data();
    void validators();
    void lintian_finds_no_error();
    void desktop_entry_starts_program_data();
    void desktop_entry_starts_program();
    void document_libraries_only_in_the_module();
    void installed_program_opens_the_module();

private:
    // dpkg-deb -x unpacks into this folder, so package paths such as "usr/bin/vornilex" resolve
    // against it.
    QString root() const { return m_dir.filePath(u"root"_s); }

    // Holds the cpack output and the unpacked tree for the whole test case. A QTemporaryDir
    // removes its folder when destroyed, so everything goes when the test object does.
    QTemporaryDir m_dir;
    // Path of the single .deb, which lintian is given in lintian_finds_no_error().
    QString m_deb;
    // Text printed by `dpkg-deb -f`, one "Field: value" per line, parsed by control().
    QString m_control;
};

void TstDebianPackage::initTestCase()
{
    // A QSKIP in initTestCase skips every test slot, because none of them has a package to
    // inspect.
    if (QStandardPaths::findExecutable(u"dpkg-deb"_s).isEmpty())
        QSKIP("dpkg-deb is not installed: no Debian package can be built or unpacked here");
    if (!QFileInfo::exists(QStringLiteral(CPACK_COMMAND)))
        QSKIP("cpack is not installed");
    QVERIFY(m_dir.isValid());

    // The package goes into a subfolder so the *.deb listing below sees only what this cpack run
    // made.
    const QString out = m_dir.filePath(u"out"_s);
    const Run cpack = run(QStringLiteral(CPACK_COMMAND),
                          {u"-G"_s, u"DEB"_s, u"-B"_s, out, u"--config"_s,
                           QStringLiteral(CPACK_CONFIG)});
    QVERIFY2(cpack.ok, qPrintable(cpack.output));

    // Both programs travel in one package.
    const QStringList debs = QDir(out).entryList({u"*.deb"_s}, QDir::Files);
    // More than one .deb would mean the programs were split across packages, and then m_deb would
    // cover only one of them.
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(out).filePath(debs.first());

    // Extraction only lays out the files. No maintainer scripts run, so the tree shows just what
    // the archive itself contains.
    const Run unpack = run(u"dpkg-deb"_s, {u"-x"_s, m_deb, root()});
    QVERIFY2(unpack.ok, qPrintable(unpack.output));
    const Run fields = run(u"dpkg-deb"_s, {u"-f"_s, m_deb});
    QVERIFY2(fields.ok, qPrintable(fields.output));
    m_control = fields.output;
}

void TstDebianPackage::installs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("vornilex program") << u"usr/bin/vornilex"_s << true;
    QTest::newRow("quellatto program") << u"usr/bin/quellatto"_s << true;
    // Each id adds two rows: its menu entry and its metainfo, both plain data files.
    for (const QString &id : app_ids) {
        QTest::addRow("%s menu entry", qPrintable(id))
            << u"usr/share/applications/%1.desktop"_s.arg(id) << false;
        QTest::addRow("%s metainfo", qPrintable(id))
            << u"usr/share/metainfo/%1.metainfo.xml"_s.arg(id) << false;
    }
    for (const char *program : {"vornilex", "quellatto"}) {
        // Eight PNG sizes plus one SVG per program gives 18 icon rows in all.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("%s icon %dx%d", program, size, size)
                << u"usr/share/icons/hicolor/%1x%1/apps/%2.png"_s.arg(size).arg(QLatin1StringView(program))
                << false;
        }
        QTest::addRow("%s scalable icon", program)
            << u"usr/share/icons/hicolor/scalable/apps/%1.svg"_s.arg(QLatin1StringView(program)) << false;
    }
    QTest::newRow("PDF and zip reader module") << u"usr/lib/japanese-text-tools/document_formats.so"_s << false;
    QTest::newRow("vornilex manual page") << u"usr/share/man/man1/vornilex.1.gz"_s << false;
    QTest::newRow("quellatto manual page") << u"usr/share/man/man1/quellatto.1.gz"_s << false;
    QTest::newRow("copyright") << u"usr/share/doc/" PACKAGE_NAME "/copyright"_s << false;
    QTest::newRow("changelog") << u"usr/share/doc/" PACKAGE_NAME "/changelog.gz"_s << false;
}

void TstDebianPackage::installs()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(QDir(root()).filePath(path));
    // Checked before the executable bit, so a missing file is reported as missing rather than as a
    // wrong mode.
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path + u" missing or empty"_s));
    // The two programs must carry an executable bit and every data file must not. A script-like
    // menu entry marked executable fails here.
    QCOMPARE(file.isExecutable(), executable);
}

void TstDebianPackage::nothing_outside_usr_and_nothing_writable_by_others()
{
    const QDir base(root());
    QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    int files = 0;
    // Subdirectories makes the walk cover the whole tree. Hidden entries are included, so a stray
    // dotfile outside usr is caught too.
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString rel = base.relativeFilePath(entry.filePath());
        // The iterator also yields the top folder "usr" itself, which has no "usr/" prefix, hence
        // the exact match.
        QVERIFY2(rel == u"usr"_s || rel.startsWith(u"usr/"_s), qPrintable(rel));
        // Only group and other write bits are refused. An owner write bit passes.
        QVERIFY2(!(entry.permissions() & (QFile::WriteGroup | QFile::WriteOther)), qPrintable(rel));
        // A bool adds 0 or 1, so this counts regular files only. An archive holding nothing but
        // folders fails the check below.
        files += entry.isFile();
    }
    QVERIFY(files > 0);
}

void TstDebianPackage::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("holds");

    QTest::newRow("package name") << u"Package"_s << QStringLiteral(PACKAGE_NAME);
    QTest::newRow("needs the Qt widgets library") << u"Depends"_s << u"libqt6widgets6"_s;
    QTest::newRow("needs the Qt platform plugins") << u"Depends"_s << u"qt6-qpa-plugins"_s;
    QTest::newRow("needs the Japanese font") << u"Depends"_s << u"fonts-ipafont-gothic"_s;
    QTest::newRow("needs Qt's Japanese translations") << u"Depends"_s << u"qt6-translations-l10n"_s;
    // Only checks that an "@" appears somewhere in the field, as a sign that an address is there.
    QTest::newRow("has a maintainer with an address") << u"Maintainer"_s << u"@"_s;
    QTest::newRow("describes both programs") << u"Description"_s << u"Vornilex"_s;
}

void TstDebianPackage::control()
{
    QFETCH(QString, field);
    QFETCH(QString, holds);
    // The field's value runs to the next line that starts a new field.
    const QRegularExpression re(u"^"_s + field + u": ([^\\n]*(\\n [^\\n]*)*)"_s,
                                QRegularExpression::MultilineOption);
    const QString value = re.match(m_control).captured(1);
    // An absent field matches nothing and captures an empty string, so any `holds` fails on it.
    QVERIFY2(value.contains(holds), qPrintable(field + u": "_s + value));
}

void TstDebianPackage::desktop_entry_names_installed_program_and_icon_data()
{
    QTest::addColumn<QString>("id");
    for (const QString &id : app_ids)
        QTest::newRow(qPrintable(id)) << id;
}

void TstDebianPackage::desktop_entry_names_installed_program_and_icon()
{
    QFETCH(QString, id);
    const QDir base(root());
    QFile file(base.filePath(u"usr/share/applications/%1.desktop"_s.arg(id)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());

    // Only the first word names the binary: "vornilex %F" gives "vornilex", which must exist and
    // be executable under usr/bin.
    const QString exec = desktop_value(entry, u"Exec"_s).section(u' ', 0, 0);
    QVERIFY2(QFileInfo(base.filePath(u"usr/bin/"_s + exec)).isExecutable(), qPrintable(exec));
    const QString icon = desktop_value(entry, u"Icon"_s);
    // Only the 48x48 PNG is looked up for the Icon name. The other sizes are covered by
    // installs().
    QVERIFY2(base.exists(u"usr/share/icons/hicolor/48x48/apps/%1.png"_s.arg(icon)), qPrintable(icon));
    // An exact match, so an extra or reordered category fails.
    QCOMPARE(desktop_value(entry, u"Categories"_s), u"Utility;TextTools;"_s);
    QVERIFY(!desktop_value(entry, u"Name[ja]"_s).isEmpty());
    QVERIFY(!desktop_value(entry, u"Comment[ja]"_s).isEmpty());

    // The store finds the menu entry through the metainfo's launchable.
    QFile meta(base.filePath(u"usr/share/metainfo/%1.metainfo.xml"_s.arg(id)));
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(meta.readAll())
                .contains(u"<launchable type=\"desktop-id\">%1.desktop</launchable>"_s.arg(id)));
}

void TstDebianPackage::validators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");

    QStringList desktop, metainfo;
    for (const QString &id : app_ids) {
        desktop << QDir(root()).filePath(u"usr/share/applications/%1.desktop"_s.arg(id));
        metainfo << QDir(root()).filePath(u"usr/share/metainfo/%1.metainfo.xml"_s.arg(id));
    }
    QTest::newRow("menu entries pass desktop-file-validate") << u"desktop-file-validate"_s << desktop;
    // --no-net keeps validation offline, so the result does not depend on network access.
    QTest::newRow("metainfo passes appstreamcli")
        << u"appstreamcli"_s << (QStringList{u"validate"_s, u"--no-net"_s} + metainfo);
}

void TstDebianPackage::validators()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    // A missing validator skips its row instead of failing it.
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + u" is not installed"_s));
    const Run check = run(tool, args);
    QVERIFY2(check.ok, qPrintable(check.output));
    // desktop-file-validate reports problems it does not fail on as well.
    QVERIFY2(tool != u"desktop-file-validate"_s || check.output.trimmed().isEmpty(),
             qPrintable(check.output));
}

void TstDebianPackage::lintian_finds_no_error()
{
    if (QStandardPaths::findExecutable(u"lintian"_s).isEmpty())
        QSKIP("lintian is not installed");
    // lint.ok is not consulted, and a lintian that never ran leaves no "E: " lines. Only error
    // tags in the output decide.
    const Run lint = run(u"lintian"_s, {m_deb});
    // Lintian's exit status follows its own fail-on setting; an error tag fails here.
    QStringList errors;
    for (const QString &line : lint.output.split(u'\n')) {
        if (line.startsWith(u"E: "_s))
            errors << line;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

void TstDebianPackage::desktop_entry_starts_program_data()
{
    // Reuses the same rows, one per id, so both programs' menu entries are started.
    desktop_entry_names_installed_program_and_icon_data();
}

// The program that the menu entry starts runs (offscreen) until it is ended: it finds its
// libraries and platform plugin, and neither crashes nor quits on its own at start-up.
void TstDebianPackage::desktop_entry_starts_program()
{
    QFETCH(QString, id);
    const QDir base(root());
    QFile file(base.filePath(u"usr/share/applications/%1.desktop"_s.arg(id)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exec = desktop_value(QString::fromUtf8(file.readAll()), u"Exec"_s);

    QTemporaryDir work;   // Vornilex lists its working folder
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the program create its window with no display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    // Words after the first are passed literally: "vornilex %F" starts usr/bin/vornilex with the
    // single argument "%F".
    program.start(base.filePath(u"usr/bin/"_s + exec.section(u' ', 0, 0)),
                  exec.section(u' ', 1).split(u' ', Qt::SkipEmptyParts));
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // Success is the opposite of finishing. A program still running after 1.5 s counts as started,
    // and one that exits in that time fails below.
    const bool ended = program.waitForFinished(1500);
    // Output is read before kill() so any start-up message reaches the failure text.
    const QString said = QString::fromLocal8Bit(program.readAll());
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(!ended, qPrintable(u"%1 ended at start-up (exit %2): %3"_s
                                    .arg(exec).arg(program.exitCode()).arg(said)));
}

// The programs start without the PDF and zip libraries (and what those bring); the module
// they open for such documents links them.
void TstDebianPackage::document_libraries_only_in_the_module()
{
    if (QStandardPaths::findExecutable(u"readelf"_s).isEmpty())
        QSKIP("readelf is not installed");
    // Matches readelf's "Shared library: [libzip.so.5]" form for the four library families,
    // whatever the version suffix.
    const QRegularExpression libraries(u"\\[lib(poppler|zip|crypto|nss3)\\.so"_s);
    for (const QString &file : {u"usr/bin/vornilex"_s, u"usr/bin/quellatto"_s,
                                u"usr/lib/japanese-text-tools/document_formats.so"_s}) {
        const Run dynamic = run(u"readelf"_s, {u"-d"_s, QDir(root()).filePath(file)});
        QVERIFY2(dynamic.ok, qPrintable(dynamic.output));
        // Keeps only dynamic-section NEEDED lines that name one of those libraries.
        QStringList needed = dynamic.output.split(u'\n').filter(u"(NEEDED)"_s).filter(libraries);
        // Binaries under usr/bin must list none of them and the module must list at least one. For
        // the module, needed.isEmpty() is false and startsWith is false, so the two sides agree.
        QVERIFY2(needed.isEmpty() == file.startsWith(u"usr/bin/"_s), qPrintable(file + u": "_s + needed.join(u", "_s)));
    }
}

// The installed Vornilex, listing a folder of one PDF, reads it through the module where
// the package puts it; without the module it says so and goes on.
void TstDebianPackage::installed_program_opens_the_module()
{
    QTemporaryDir work;
    const QDir dir(work.path());
    // Both folders are created up front: the one to list and the settings folder the program
    // reads.
    QVERIFY(dir.mkpath(u"folder"_s) && dir.mkpath(u"config/vornilex"_s));
    QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/writer.pdf"), dir.filePath(u"folder/writer.pdf"_s)));
    QFile settings(dir.filePath(u"config/vornilex/vornilex.conf"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[listing]\ntypes=documents\n");   // list documents, not only text files
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Points the config lookup at the scratch folder, so the settings written above are read and
    // the user's own are not.
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    const QString module = QDir(root()).filePath(u"usr/lib/japanese-text-tools/document_formats.so"_s);
    // Renaming the module inside the unpacked root hides it from the installed layout without
    // deleting it.
    const QString moved = module + u".moved"_s;

    // First run has the module in place; the second runs with it moved away.
    for (const bool present : {true, false}) {
        if (!present)
            QVERIFY(QFile::rename(module, moved));
        // A cache of its own each time: the PDF is read, not found read already.
        env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(present ? u"cache-1"_s : u"cache-2"_s));
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setProcessEnvironment(env);
        program.start(QDir(root()).filePath(u"usr/bin/vornilex"_s), {dir.filePath(u"folder"_s)});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // As in desktop_entry_starts_program(), still running after 2 s means it did not quit on
        // its own.
        const bool ended = program.waitForFinished(2000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const QString said = QString::fromLocal8Bit(program.readAll());
        // Restored before any check of this pass, so a failing QVERIFY2 below cannot return with
        // the module still moved away.
        if (!present)
            QVERIFY(QFile::rename(moved, module));
        QVERIFY2(!ended, qPrintable(said));
        // The message must appear only when the module is missing: contains() has to differ from
        // `present`.
        QVERIFY2(said.contains(u"PDF and zip documents cannot be read"_s) != present, qPrintable(said));
        // Read, the PDF's text went to the cache.
        const QStringList entries = QDir(dir.filePath(present ? u"cache-1/vornilex/text"_s : u"cache-2/vornilex/text"_s))
                                        .entryList({u"*.meta"_s}, QDir::Files);
        // One .meta file shows that the single PDF was read. With the module gone, nothing may be
        // cached.
        QCOMPARE(entries.size(), present ? 1 : 0);
    }
}

// The programs run as separate processes, so the test itself needs no GUI application object.
QTEST_GUILESS_MAIN(TstDebianPackage)
#include "tst_debian_package.moc"
