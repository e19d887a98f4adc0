#include "single_line.h"

#include <QLineEdit>
#include <QValidator>

namespace search {

namespace {

bool is_line_break(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029';
}

// The box calls it with the text an edit would leave and keeps what it gives back.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        cut_at_first_line_break(input, pos);
        return Acceptable;
    }
};

}  // namespace

void cut_at_first_line_break(QString &text, int &cursor)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), is_line_break);
    if (first == text.cend())
        return;
    const int at = int(first - text.cbegin());
    // The inserted text ends at the cursor; a break past it (text set whole) cuts the rest.
    const int end = cursor > at ? cursor : int(text.size());
    text.remove(at, end - at);
    cursor = at;
}

void keep_single_line(QLineEdit *box)
{
    box->setValidator(new SingleLineValidator(box));
}

}  // namespace search
