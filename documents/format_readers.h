#pragma once
// The readers that need the large format libraries (PDF, and the zip containers) live in a
// module of their own, opened at the first document that needs them, so that a program
// that reads no such document never loads those libraries. read_pdf and read_zip
// (pdf_reader.h, office_reader.h) forward to it; when it cannot be opened, such a document
// reads as ReadStatus::Unavailable.
#include "document_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

namespace documents {

// What the module hands out. `stamp` and `shape` tell a module of another build (whose
// readers might misread what is handed to them) from this one's; such a module is refused.
struct FormatReaders {
    const char *stamp;
    std::size_t shape;
    DocumentInfo (*read_pdf)(QByteArrayView bytes, LineWriter &out);
    DocumentInfo (*read_zip)(QByteArrayView bytes, LineWriter &out);
};

// The one symbol the module exports: a function giving its table.
inline constexpr char format_readers_symbol[] = "document_format_readers";
using FormatReadersEntry = const FormatReaders *();

// The sizes of what crosses between a program and the module, packed, for `shape`.
inline constexpr std::size_t format_readers_shape =
    sizeof(FormatReaders) | sizeof(DocumentInfo) << 12 | sizeof(LineWriter) << 24;

// Whether the module is open, opening it if that was not tried yet. Safe on any thread;
// it is tried once a process.
bool format_readers_available();

// The module to open in place of the usual places, for a test of a missing module. It
// takes effect only before the first try.
void use_format_readers_file(const QByteArray &path);

}  // namespace documents
