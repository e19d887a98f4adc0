#include "code_pages.h"

namespace documents {

namespace code_page_detail {

const char *codec_name(int code_page)
{
    switch (code_page) {
    case 932: return "Shift_JIS";   // Qt's codec maps the extension rows as code page 932 does
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 874: return "windows-874";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "macintosh";
    case 20932: return "EUC-JP";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

}  // namespace code_page_detail

int code_page_of_charset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

QString code_page_name(int code_page)
{
    if (const char *name = code_page_detail::codec_name(code_page))
        return code_page == 932 ? QStringLiteral("Shift_JIS") : QString::fromLatin1(name);
    return QStringLiteral("CP%1").arg(code_page);
}

CodePageDecoder::CodePageDecoder(int code_page) : m_code_page(code_page)
{
    const char *name = code_page_detail::codec_name(code_page);
    if (!name)
        name = "windows-1252";
    m_decoder = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless);
    if (!m_decoder->isValid())
        m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

QString CodePageDecoder::decode(QByteArrayView bytes)
{
    return m_decoder->decode(bytes);
}

}  // namespace documents
