#pragma once
// A strict reader of the XML that office documents and books keep their text in: UTF-8
// bytes in, UTF-8 lines out, with no detour through UTF-16. It reads only what it can
// read exactly as XmlTextReader (QXmlStreamReader) does: a well-formed part in UTF-8
// (a byte that is not reads as U+FFFD) with ASCII names, the five predefined entities,
// character references, CDATA, comments, processing instructions, and a DOCTYPE without
// an internal subset. Anything else (a fault, another encoding, an entity declared in the
// part, a name outside ASCII) makes it answer Unsure, and XmlTextReader reads the part.
#include "xml_text.h"

#include <QByteArrayView>
#include <atomic>

namespace documents {

enum class ScanResult { Complete, Stopped, Unsure };

// Reads the whole part `xml` into `out` by `rules`. On Unsure, what it wrote must be
// taken back (LineWriter::rewind).
ScanResult scan_xml_text(QByteArrayView xml, const XmlRules &rules, LineWriter &out);

// Reads the whole part `xml` by the scanner where it is sure. Unsure leaves the writer
// as it found it, for XmlTextReader to read the part.
ScanResult scan_xml_part(QByteArrayView xml, const XmlRules &rules, LineWriter &out);

// Reads the whole part `xml` by the scanner where it is sure, else by XmlTextReader fed
// the whole part at once: the lines and the result are XmlTextReader's either way.
XmlResult read_xml_part(QByteArrayView xml, const XmlRules &rules, LineWriter &out);

// Off, read_xml_part reads every part by XmlTextReader: the tests hold the two readings
// to each other with it.
inline std::atomic<bool> xml_scanner_enabled{true};

// The text a part may give while the scanner's reading can still be taken back; a part
// with more is read again by XmlTextReader.
inline constexpr qsizetype max_scanned_text = qsizetype(32) << 20;

}  // namespace documents
