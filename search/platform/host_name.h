#pragma once
// Host names are bytes; the program holds them as text, and shows them as text.
//
// The held name is exact: valid UTF-8 decodes as such, and every byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC00 + byte (0x80..0xFF), so
// name_to_host(name_from_host(b)) == b for every byte string, and a path built from a
// listed name always names that very file. In a name written in code page 932 (one that
// is not valid UTF-8 and whose every byte is part of a code page 932 character) a 0x5C
// byte that is the second byte of a character (表 is 95 5C) is held as U+DC5C: it is no
// backslash, and the name fits a drive-letter path like any other.
//
// The shown name is what a user reads: a UTF-8 name as it is, a code page 932 name
// decoded as code page 932, any other name with U+FFFD for each byte that is not UTF-8.
// Listing, opening, reading, walking and deleting use the held name; the lists, the hit
// entries, the status bar and the messages show the shown name.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace search {

QString name_from_host(const QByteArray &raw);
QByteArray name_to_host(QStringView name);
// The same, added to the end of `out`.
void append_name_to_host(QByteArray &out, QStringView name);

// Whether a host name can be a name of a drive-letter path: its held text holds no
// backslash. A 0x5C byte inside a code page 932 character is none.
bool fits_drive_path(QByteArrayView raw);

enum class NameEncoding { Utf8, Cp932, Neither };
// How a host name reads: valid UTF-8 (ASCII included), else code page 932 when every
// byte decodes, else neither.
NameEncoding name_encoding(QByteArrayView raw);

// The shown text of a held name, or of a backslash path of held names (each name on its
// own: "日記\memo.txt"). A name that is valid UTF-8 is given back as it is.
QString shown_name(const QString &name);
// The shown text of a host path, each name between its slashes shown on its own.
QString shown_host_path(QByteArrayView host_path);

// A listed name: held, and as the lists show it.
struct ListedName {
    QString name;
    QString shown;
};
ListedName listed_name(const QByteArray &raw);

// The order of the lists: shown names without regard to case, then exactly; two names
// that show alike (one UTF-8, one code page 932) by their held names, so both keep a
// fixed place.
bool listed_before(const ListedName &a, const ListedName &b);

// The working folder of the process, its bytes as the host gives them (the toolkit's
// own answer decodes them, and a name that is not UTF-8 then names another folder).
// Empty when the host cannot tell.
QByteArray host_working_folder();

}  // namespace search
