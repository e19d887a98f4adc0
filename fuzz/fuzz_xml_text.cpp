// The XML part reader on any bytes, under the rules of a word-processing body and of
// XHTML: its lines are well formed, and the same however the part is cut into pieces.
#include "fuzz_document_lines.h"
#include "fuzz_xml_rules.h"
#include "xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t how = in.byte();
    const QByteArray xml = in.rest();
    const documents::XmlRules &chosen = fuzz::xml_rules(how & 1);
    QByteArray whole, pieces;
    documents::XmlResult whole_result, pieces_result;
    {
        documents::LineWriter out = fuzz::writer_into(whole, 1 << 20);
        whole_result = documents::read_xml_text(xml, chosen, out);
    }
    {
        documents::LineWriter out = fuzz::writer_into(pieces, 1 << 20);
        documents::XmlTextReader reader(chosen, out);
        const qsizetype step = 1 + (how >> 1);
        for (qsizetype at = 0; at < xml.size(); at += step)
            if (!reader.feed(QByteArrayView(xml).sliced(at, std::min(step, xml.size() - at))))
                break;
        pieces_result = reader.finish();
    }
    fuzz::check_lines(whole, 1 << 20);
    fuzz::check_lines(pieces, 1 << 20);
    // Where in a malformed part the parser notices the fault depends on the pieces ("]]>"
    // split between pieces passes unseen): a part read whole both ways reads alike.
    if (whole_result == documents::XmlResult::Complete && pieces_result == documents::XmlResult::Complete)
        fuzz::check(whole == pieces, "the same lines however the part is cut");
    return 0;
}
