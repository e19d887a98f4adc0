#pragma once
// One of ICU's transliterators applied to a QString, for the tests that compare the
// folding and the conversions with it.
#include <QString>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

class IcuTransliterator {
public:
    explicit IcuTransliterator(const char *id)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_icu.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id),
                                                        UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_icu.reset();
    }
    bool valid() const { return bool(m_icu); }

    QString operator()(const QString &text) const
    {
        icu::UnicodeString s(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        m_icu->transliterate(s);
        return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
    }

private:
    std::unique_ptr<icu::Transliterator> m_icu;
};
