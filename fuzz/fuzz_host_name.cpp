// Host names, any bytes: the held name gives the bytes back exactly; it holds a backslash
// exactly when the name cannot stand in a drive-letter path; the shown name is the UTF-8
// text of a UTF-8 name, the code page 932 text (without U+FFFD) of a name whose every byte
// decodes so, and holds U+FFFD otherwise; a path of held names shows name by name.
#include "cp932.h"
#include "fuzz_input.h"
#include "host_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    raw.replace('/', 'a');   // one name, as the host lists it
    raw.replace('\0', 'b');

    const QString held = search::name_from_host(raw);
    fuzz::check(search::name_to_host(held) == raw, "the held name gives its bytes back");
    const bool fits = search::fits_drive_path(raw);
    fuzz::check(fits == !held.contains(u'\\'), "a held backslash is exactly a name that does not fit");

    const QString shown = search::shown_host_path(raw);
    switch (search::name_encoding(raw)) {
    case search::NameEncoding::Utf8:
        // Its decoded text, a leading byte order mark included (QString::fromUtf8 drops it).
        fuzz::check(held == shown && QStringView(shown).toUtf8() == raw, "UTF-8 shows and holds as itself");
        break;
    case search::NameEncoding::Cp932:
        fuzz::check(shown == search::cp932::decode(raw), "code page 932 shows decoded");
        fuzz::check(!shown.contains(QChar(search::cp932::replacement)), "every byte decoded");
        break;
    case search::NameEncoding::Neither:
        fuzz::check(shown.contains(QChar(search::cp932::replacement)), "a name of neither shows U+FFFD");
        break;
    }
    const search::ListedName listed = search::listed_name(raw);
    fuzz::check(listed.name == held && listed.shown == shown, "a listed name is held and shown alike");
    if (fits) {
        fuzz::check(search::shown_name(held) == shown, "a listed name shows alike from its held text");
        const QString path = held + u'\\' + held;
        fuzz::check(search::shown_name(path) == shown + u'\\' + shown, "a path shows name by name");
    }
    return 0;
}
