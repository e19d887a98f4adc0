// The XML scanner against QXmlStreamReader on any bytes taken as a body part: wherever
// the scanner is sure of a part, its lines and its ending are the stream reader's; and
// the reading that picks between them (taking back what the scanner wrote when it is not
// sure) gives the stream reader's lines always.
#include "fuzz_document_lines.h"
#include "fuzz_xml_rules.h"
#include "xml_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t how = in.byte();
    const QByteArray xml = in.rest();
    const documents::XmlRules &chosen = fuzz::xml_rules(how & 1);
    // A small limit stops the writer inside the part.
    const qint64 limit = (how & 2) ? 1 + (how >> 2) : 1 << 20;

    QByteArray scanned, streamed, picked;
    documents::ScanResult scan_result;
    documents::XmlResult stream_result, picked_result;
    {
        documents::LineWriter out = fuzz::writer_into(scanned, limit);
        scan_result = documents::scan_xml_text(xml, chosen, out);
    }
    {
        documents::LineWriter out = fuzz::writer_into(streamed, limit);
        out.append(u"x");
        out.end_cell();
        stream_result = documents::read_xml_text(xml, chosen, out);
    }
    {
        documents::LineWriter out = fuzz::writer_into(picked, limit);
        out.append(u"x");
        out.end_cell();
        picked_result = documents::read_xml_part(xml, chosen, out);
    }
    fuzz::check_lines(picked, limit);
    fuzz::check(picked == streamed && picked_result == stream_result, "the reading picked is the stream reader's");
    if (scan_result != documents::ScanResult::Unsure) {
        QByteArray reference;
        documents::XmlResult reference_result;
        {
            documents::LineWriter out = fuzz::writer_into(reference, limit);
            reference_result = documents::read_xml_text(xml, chosen, out);
        }
        fuzz::check(scanned == reference, "the scanner's lines are the stream reader's");
        fuzz::check(reference_result == (scan_result == documents::ScanResult::Complete ? documents::XmlResult::Complete
                                                                                         : documents::XmlResult::Stopped),
                    "the scanner ends as the stream reader does");
    }
    return 0;
}
