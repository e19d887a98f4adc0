// manuscript_bench: the manuscript layout and its PDF, each timed beside a yardstick of
// the same text in the same process, offscreen.
//
//   manuscript_bench layout REPS      lay_out_manuscript of a 1,000,000-character novel-like
//                                     text / one QTextBoundaryFinder pass counting its clusters
//   manuscript_bench keystroke REPS   one character typed into a paragraph of that text: its
//                                     figures again, the pages from the sums / one
//                                     QTextBoundaryFinder pass over the paragraph (and the
//                                     paragraph's cells laid out again, timed beside)
//   manuscript_bench pdf REPS         write_manuscript_pdf of 100 pages / QPdfWriter drawing
//                                     the same characters at the same places, with no grid
//
// Each prints key=value pairs: ours_s and reference_s (medians), same=1 when both sides
// agree, and what they agreed on.
#include "live_figures.h"
#include "manuscript_layout.h"
#include "manuscript_pages.h"
#include "manuscript_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A novel's paragraphs: narration indented with a full-width space, and a line of
// dialogue every few paragraphs, with the punctuation, brackets and dates the rules see.
QStringList novel_paragraphs(qsizetype characters)
{
    static const QString narration[] = {
        u"吾輩は猫である。"_s, u"名前はまだ無い。"_s, u"どこで生れたかとんと見当がつかぬ。"_s,
        u"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"_s,
        u"吾輩はここで始めて人間というものを見た。"_s, u"しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。"_s,
        u"この書生というのは時々我々を捕えて煮て食うという話である。"_s,
        u"しかしその当時は何という考もなかったから別段恐しいとも思わなかった。"_s,
        u"ただ彼の掌に載せられてスーと持ち上げられた時何だかフワフワした感じがあったばかりである。"_s,
        u"12月の朝、書生は振り返った――。"_s, u"それから2、3日は何事もなかった。"_s};
    static const QString dialogue[] = {
        u"「おい、そこの猫。」"_s, u"「……なんですか。」"_s, u"「お前は誰だ。どこから来た。」"_s,
        u"「吾輩は猫である。名前はまだ無い。」"_s, u"「そうか、それなら『先生』の家へ行け。」"_s,
        u"「ちょっと待ってくれ（今は忙しい）。」"_s};
    std::mt19937 random(21);
    QStringList paragraphs;
    qsizetype total = 0;
    for (int i = 0; total < characters; ++i) {
        QString p;
        if (i % 3 == 2) {
            p = dialogue[random() % std::size(dialogue)];
        } else {
            p = u"\u3000"_s;
            for (int s = 2 + int(random() % 4); s > 0; --s)
                p += narration[random() % std::size(narration)];
        }
        total += p.size() + 2;
        paragraphs.append(p);
    }
    return paragraphs;
}

qint64 count_clusters(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 clusters = 0;
    while (finder.toNextBoundary() > 0)
        ++clusters;
    return clusters;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int layout(int reps)
{
    const QString text = novel_paragraphs(1'000'000).join(u"\r\n"_s);
    // The clusters of the text with its line breaks, which the layout does not place.
    const qint64 line_breaks = text.count(u"\r\n"_s);
    std::vector<double> ours, reference;
    qint64 cells = 0, clusters = 0, pages = 0;
    for (int r = 0; r <= reps; ++r) {
        QElapsedTimer timer;
        timer.start();
        const counter::ManuscriptLayout laid = counter::lay_out_manuscript(text, {});
        const double a = timer.nsecsElapsed() / 1e9;
        timer.start();
        clusters = count_clusters(text) - line_breaks;
        const double b = timer.nsecsElapsed() / 1e9;
        cells = qint64(laid.cells.size());
        pages = laid.pages;
        if (r > 0) {   // the first round warms up
            ours.push_back(a);
            reference.push_back(b);
        }
    }
    std::printf("ours_s=%.6f reference_s=%.6f same=%d characters=%lld pages=%lld\n", median(ours),
                median(reference), cells == clusters ? 1 : 0, qlonglong(text.size()), qlonglong(pages));
    return 0;
}

int keystroke(int reps)
{
    // The status line keeps each paragraph's figures and their sums; a keystroke counts
    // the paragraph typed in again (its rows with the rules and without) and gives the
    // pages from the sums. The paragraph's cells, which the view lays out again, are
    // timed beside it.
    QStringList paragraphs = novel_paragraphs(1'000'000);
    counter::LineFigures sums;
    for (const QString &p : paragraphs)
        sums += counter::line_figures(p);
    constexpr int strokes = 2000;
    std::vector<double> ours, reference, cells_laid;
    std::vector<counter::ManuscriptCell> cells;
    std::mt19937 random(7);
    qint64 pages = 0, clusters = 0;
    for (int r = 0; r <= reps; ++r) {
        double a = 0, b = 0, c = 0;
        for (int k = 0; k < strokes; ++k) {
            const qsizetype at = qsizetype(random() % paragraphs.size());
            QString &p = paragraphs[at];
            const counter::LineFigures before = counter::line_figures(p);
            p.insert(qsizetype(random() % (p.size() + 1)), u'、');
            // The side that reads the paragraph first finds it out of the cache: the two
            // take turns.
            const auto reference_pass = [&] {
                QElapsedTimer timer;
                timer.start();
                clusters += count_clusters(p);
                b += double(timer.nsecsElapsed());
            };
            if (k % 2 == 0)
                reference_pass();
            QElapsedTimer timer;
            timer.start();
            sums -= before;
            sums += counter::line_figures(p);
            pages = counter::text_figures(sums, paragraphs.size()).pages;
            a += double(timer.nsecsElapsed());
            if (k % 2 == 1)
                reference_pass();
            timer.start();
            cells.clear();
            counter::lay_out_paragraph(p, 0, 0, {}, cells);
            c += double(timer.nsecsElapsed());
        }
        if (r > 0) {
            ours.push_back(a / strokes / 1e9);
            reference.push_back(b / strokes / 1e9);
            cells_laid.push_back(c / strokes / 1e9);
        }
    }
    // The sums kept through every keystroke give the pages of the text counted afresh.
    const qint64 fresh = counter::lay_out_manuscript(paragraphs.join(u"\r\n"_s), {}).pages;
    std::printf("ours_s=%.9f reference_s=%.9f cells_s=%.9f same=%d pages=%lld clusters=%lld\n", median(ours),
                median(reference), median(cells_laid), fresh == pages ? 1 : 0, qlonglong(pages),
                qlonglong(clusters));
    return 0;
}

qsizetype pdf_pages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    qsizetype pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

int pdf(int reps)
{
    // 100 pages of 400字詰め, written vertically on A4.
    QStringList paragraphs = novel_paragraphs(60'000);
    QString text;
    for (const QString &p : paragraphs) {
        const QString next = text.isEmpty() ? p : text + u"\r\n"_s + p;
        if (counter::lay_out_manuscript(next, {}).pages > 100)
            break;
        text = next;
    }
    QTextDocument document;
    document.setPlainText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    const counter::ManuscriptRules rules;
    const counter::PageLook look;
    const counter::DocumentPages pages(&document, rules);
    QTemporaryDir folder;
    const QString ours_path = folder.filePath(u"ours.pdf"_s), plain_path = folder.filePath(u"plain.pdf"_s);
    std::vector<double> ours, reference;
    for (int r = 0; r <= reps; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (!counter::write_manuscript_pdf(ours_path, &document, rules, look, counter::PdfPaper::A4))
            return 1;
        const double a = timer.nsecsElapsed() / 1e9;

        timer.start();
        {
            QPdfWriter writer(plain_path);
            writer.setResolution(300);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(QPageLayout::Landscape);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            counter::ManuscriptPainter plain;
            bool first = true;
            pages.for_each_page([&](const counter::ManuscriptPage &page) {
                if (!first)
                    writer.newPage();
                first = false;
                plain.draw_plain(painter, QRectF(0, 0, writer.width(), writer.height()), page, look);
                return true;
            });
        }
        const double b = timer.nsecsElapsed() / 1e9;
        if (r > 0) {
            ours.push_back(a);
            reference.push_back(b);
        }
    }
    const qsizetype ours_pages = pdf_pages(ours_path), plain_pages = pdf_pages(plain_path);
    std::printf("ours_s=%.6f reference_s=%.6f same=%d pages=%lld\n", median(ours), median(reference),
                ours_pages == plain_pages && ours_pages == pages.page_count() ? 1 : 0, qlonglong(ours_pages));
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int reps = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const QString what = args.value(1);
    if (what == u"layout"_s)
        return layout(reps);
    if (what == u"keystroke"_s)
        return keystroke(reps);
    if (what == u"pdf"_s)
        return pdf(reps);
    std::fprintf(stderr, "usage: manuscript_bench layout|keystroke|pdf [REPS]\n");
    return 2;
}
