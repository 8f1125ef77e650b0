// bench-contactlist DB.db [--non-uniform]: how fast a large address book appears in the contact
// list and scrolls. A program run by hand on a Release build, not a test.
//
// Times: the list query, filling the model, the first paint of a tree view showing it, then
// a page-by-page scroll through the whole list (photos fetched and decoded as rows appear);
// peak resident memory; and, for comparison, loading the same contacts whole (searchContacts).

#include "core/localdb/LocalDb.h"
#include "bench/PeakMemory.h"
#include "ui/contacts/ItemModelContacts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>


#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

double msSince(const QElapsedTimer &timer)
{
    // Nanoseconds turned into fractional milliseconds.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, so that the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // The database path must be the first argument; a leading '-' there prints the usage text and
    // exits with code 2.
    if (args.size() < 2 || args.at(1).startsWith(u'-')) {
        std::fprintf(stderr, "usage: bench-contactlist DB.db [--non-uniform]\n");
        return 2;
    }
    // Rows have uniform heights unless --non-uniform appears anywhere among the arguments.
    const bool uniform = !args.contains(QStringLiteral("--non-uniform"));

    try {
        LocalDb db(args.at(1));
        db.ensureOpen();

        QElapsedTimer total;
        total.start();
        QElapsedTimer step;
        step.start();
        // Uses the same arguments as the searchContacts call below, so the two timings load alike.
        QList<ContactSummary> rows = db.listContactSummaries(0, QString());
        const double queryMs = msSince(step);
        // The count and the photo tally are taken here because rows is moved into the model next.
        const qsizetype count = rows.size();
        const auto withPhoto = std::count_if(rows.cbegin(), rows.cend(), [](const auto &r) { return r.hasPhoto(); });

        ItemModelContacts model;
        // The lambda captures db by reference. db is declared before the model in this scope, so
        // it outlives every call the model makes.
        model.setPhotoSource([&db](qint64 id) { return db.loadPhotoBytes(id); });
        step.restart();
        model.setSummaries(std::move(rows));
        const double fillMs = msSince(step);

        QTreeView view;
        view.setUniformRowHeights(uniform);
        view.setIndentation(0);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(900, 700);
        step.restart();
        view.setModel(&model);
        view.show();
        // Without exposure the repaint below would not paint, and the timing would mean nothing;
        // this case exits with code 1.
        if (!QTest::qWaitForWindowExposed(&view)) {
            std::fprintf(stderr, "the view was never shown\n");
            return 1;
        }
        // repaint() paints synchronously, so the first paint falls inside paintMs.
        view.viewport()->repaint();
        const double paintMs = msSince(step);
        const double shownMs = msSince(total);
        const double rssShown = peakRssMb();

        QScrollBar *bar = view.verticalScrollBar();
        double worstPageMs = 0;
        double scrollMs = 0;
        int pages = 0;
        QList<double> pageMs;
        // Steps one page at a time up to and including the maximum, at least 1 per step so that a
        // zero pageStep still ends. For example, a maximum of 1000 with pages of 100 gives 11
        // pages.
        for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
            step.restart();
            bar->setValue(value);
            view.viewport()->repaint();
            const double ms = msSince(step);
            worstPageMs = std::max(worstPageMs, ms);
            scrollMs += ms;
            pageMs << ms;
            ++pages;
        }
        std::sort(pageMs.begin(), pageMs.end());
        // The index is (n - 1) times 0.99, truncated: 200 pages give index 197.
        const double p99Ms = pageMs.isEmpty() ? 0.0 : pageMs.at(qsizetype(double(pageMs.size() - 1) * 0.99));
        // The last pages again: their thumbnails are still cached, nothing is queried or decoded.
        double worstRepaintMs = 0;
        for (int i = 0; i < 50; ++i) {
            step.restart();
            // Cycles five times through the last ten page positions.
            bar->setValue(bar->maximum() - (i % 10) * bar->pageStep());
            view.viewport()->repaint();
            worstRepaintMs = std::max(worstRepaintMs, msSince(step));
        }
        const double rssScrolled = peakRssMb();

        step.restart();
        // Runs last, so its peak RSS includes everything measured before it.
        const QList<Contact> full = db.searchContacts(0, QString());
        const double searchMs = msSince(step);
        const double rssSearch = peakRssMb();

        std::printf("contacts                %lld (%lld with photo), uniform row heights: %s\n",
                    qint64(count), qint64(withPhoto), uniform ? "yes" : "no");
        std::printf("listContactSummaries    %8.1f ms\n", queryMs);
        std::printf("setSummaries            %8.1f ms\n", fillMs);
        std::printf("view first paint        %8.1f ms\n", paintMs);
        std::printf("shown in                %8.1f ms   (query + model + first paint)\n", shownMs);
        std::printf("peak RSS when shown     %8.1f MB\n", rssShown);
        std::printf("scroll, %d pages        %8.1f ms total, worst page %.2f ms, 99th percentile %.2f ms, mean %.3f ms\n",
                    pages, scrollMs, worstPageMs, p99Ms, pages ? scrollMs / pages : 0.0);
        std::printf("repaint of cached pages worst %.2f ms\n", worstRepaintMs);
        std::printf("peak RSS after scroll   %8.1f MB\n", rssScrolled);
        std::printf("searchContacts (whole)  %8.1f ms for %lld contacts, peak RSS then %.1f MB\n", searchMs,
                    qint64(full.size()), rssSearch);
    } catch (const std::exception &e) {
        // Any std::exception from opening or reading the database is printed and exits with code
        // 1.
        std::fprintf(stderr, "bench-contactlist: %s\n", e.what());
        return 1;
    }
    return 0;
}
