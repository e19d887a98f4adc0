// fold_bench: the folding of a whole decoded text, as a search with an option on folds
// every line, against QString::toCaseFolded on the same text in the same process.
//
//   fold_bench FILE N     FILE is UTF-8; prints key=value pairs: the median seconds of N
//                         runs of each side (case alone, every folding, the reference),
//                         and same=1 when folding case agrees with the reference
#include "text_fold.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <class Run>
double median_seconds(int repetitions, Run run)
{
    // One run untimed: the folding's tables are built on first use, and the allocator
    // maps its pages once.
    run();
    std::vector<double> seconds;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fold_bench FILE N\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(file.readAll());
    const int repetitions = std::max(1, QByteArray(argv[2]).toInt());

    using fold::Folding;
    const fold::Foldings every = Folding::Case | Folding::Width | Folding::Kana;
    // Each run folds into fresh storage, as the reference does.
    qsizetype kept = 0;
    const double case_s = median_seconds(repetitions, [&] {
        kept += fold::FoldedText(text, Folding::Case).text().size();
    });
    const double every_s = median_seconds(repetitions, [&] {
        kept += fold::FoldedText(text, every).text().size();
    });
    const double reference_s = median_seconds(repetitions, [&] {
        kept += text.toCaseFolded().size();
    });
    // The corpus has no letter whose full folding is longer: both sides must agree.
    const bool same = fold::fold_text(text, Folding::Case) == text.toCaseFolded();
    std::printf("case_s=%.6f every_s=%.6f reference_s=%.6f same=%d units=%lld kept=%lld\n",
                case_s, every_s, reference_s, same ? 1 : 0, static_cast<long long>(text.size()),
                static_cast<long long>(kept));
    return 0;
}
