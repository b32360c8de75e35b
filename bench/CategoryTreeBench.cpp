// A tree category with a very long list: the press of the films button on
// the remote panel to the programme browser showing the finished tree,
// 200,000 programmes under 100 categories fetched from the local service,
// next to the same two replies fetched, scanned and put straight into a
// plain QTreeWidget (one item at a time, as the widget is usually filled).
// The real components, on the X display that bench/run.sh provides. Each
// pass starts from the full tree of the pass before, as a second press
// finds it, so both sides also clear their old tree.
//
// Counters (per pass):
//   program_ms  press to the tree shown with every node and painted
//   plain_ms    the same pages fetched, scanned, inserted into the plain
//               widget and painted
//   ratio       program_ms / plain_ms
//   tree_MB     resident memory the full program tree adds (node data,
//               key index, widget items), the freed reply text given back
//   plain_MB    the same for the plain widget
#include "BenchSupport.h"
#include "RealProgram.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "remote/frmRemocon.h"

#include <benchmark/benchmark.h>

#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QTreeWidget>

#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>

using namespace mivona;

namespace {

constexpr int records = 200000;
constexpr int categoryCount = 100;
constexpr qint16 films = 2;

test::LocalService *service = nullptr;

// Resident memory in MB after the allocator gave back what it can.
double residentMB()
{
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the paints of a widget, so that a pass ends only when the widget
// was painted after it had everything.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

template <typename Done>
bool spin(Done done, int ms = 30000)
{
    return bench::pollUntil(done, ms, 5);
}

// Until `w` is on the screen and painted once more.
bool shownAndPainted(QWidget *w, PaintCounter &counter)
{
    const int before = counter.paints;
    w->update();
    return spin([&] { return w->isVisible() && counter.paints > before; });
}

Task<> fetchInto(InternetTransfer &inet, QString url, std::optional<FetchResult> *result)
{
    *result = co_await inet.OpenURL(url);
}

// A page fetched as the program fetches it, the event loop running meanwhile.
FetchResult fetchPage(InternetTransfer &inet, const QString &url)
{
    std::optional<FetchResult> result;
    TaskScope scope;
    scope.start(fetchInto(inet, url, &result));
    spin([&] { return result.has_value(); });
    return result.value_or(FetchResult());
}

// The baseline: both pages fetched with the program's own transfer, read
// with the program's scanners, and every item put into a plain widget.
class PlainTree {
public:
    PlainTree(ComponentFactory &components, const QString &serviceAddress)
        : m_inet(components.createInternetTransfer()), m_service(serviceAddress), m_icons(treeIcons()),
          m_paints(widget.viewport())
    {
        widget.setHeaderHidden(true);
        widget.setWindowTitle(QStringLiteral("plain tree"));
        widget.setGeometry(700, 500, 283, 213);
        widget.show();
    }

    // Fetches, fills and paints; false when a page did not come.
    bool build()
    {
        widget.clear();
        const FetchResult menu = fetchPage(*m_inet, m_service + categories::menuPath(films));
        const FetchResult list = fetchPage(*m_inet, m_service + categories::listPath(films));
        if (!menu.ok || !list.ok)
            return false;
        QHash<QString, QTreeWidgetItem *> byName;
        for (const QString &name : categories::menuNames(menu.text)) {
            auto *item = new QTreeWidgetItem(QStringList{name});
            item->setIcon(0, m_icons[0]);
            widget.addTopLevelItem(item);
            byName.insert(name, item);
        }
        for (const categories::ProgrammeRecord &record : categories::listRecords(list.text)) {
            QTreeWidgetItem *parent = byName.value(record.parent);
            if (!parent)
                continue;
            auto *item = new QTreeWidgetItem(QStringList{record.title});
            item->setIcon(0, m_icons[2]);
            item->setData(0, Qt::UserRole, record.key);
            parent->addChild(item);
        }
        return shownAndPainted(&widget, m_paints);
    }

    int count() const
    {
        int n = widget.topLevelItemCount();
        for (int i = 0; i < widget.topLevelItemCount(); ++i)
            n += widget.topLevelItem(i)->childCount();
        return n;
    }

    QTreeWidget widget;

private:
    std::unique_ptr<InternetTransfer> m_inet;
    QString m_service;
    QList<QIcon> m_icons;
    PaintCounter m_paints;
};

void BM_CategoryTree(benchmark::State &state)
{
    // The settings a member has: the list page's default cap takes the
    // whole catalogue.
    test::RealWindows program(service->address(), service->hostPort());
    Forms &forms = *program.forms;
    forms.frmMain1()->show();
    frmRemocon *panel = forms.frmRemocon();
    panel->show();
    TreeView *tree = forms.frmDown()->TreeView1;
    PaintCounter treePaints(tree->viewport());
    const int expected = records + categoryCount;

    // Press to the tree on the screen, complete and painted.
    // The press clears the tree at once; its pages come while the event
    // loop runs.
    auto press = [&] {
        panel->imgCN_Click(films);
        return spin([&] { return tree->count() == expected; }) && shownAndPainted(tree, treePaints);
    };
    PlainTree plain(*program.components, service->address());

    // Once each before measuring: the windows are mapped, the service has
    // made its pages, and both trees are checked to be whole.
    if (!press()) {
        state.SkipWithError("the program's tree is not complete or not shown");
        return;
    }
    if (!plain.build() || plain.count() != expected) {
        state.SkipWithError("the plain tree is not complete");
        return;
    }

    // Memory: each tree from empty to full.
    tree->clearNodes();
    plain.widget.clear();
    QCoreApplication::processEvents();
    double before = residentMB();
    press();
    const double treeMB = residentMB() - before;
    tree->clearNodes();
    QCoreApplication::processEvents();
    before = residentMB();
    plain.build();
    const double plainMB = residentMB() - before;
    press(); // both full again, as a member's second press finds them

    double programMs = 0, plainMs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool whole = press();
        const qint64 programNs = t.nsecsElapsed();
        t.start();
        const bool plainWhole = plain.build();
        const qint64 plainNs = t.nsecsElapsed();
        if (!whole || !plainWhole) {
            state.SkipWithError("a tree came incomplete");
            return;
        }
        programMs += static_cast<double>(programNs) / 1e6;
        plainMs += static_cast<double>(plainNs) / 1e6;
        state.SetIterationTime(static_cast<double>(programNs) / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = programMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = programMs / plainMs;
    state.counters["tree_MB"] = treeMB;
    state.counters["plain_MB"] = plainMB;
    state.counters["nodes"] = tree->count();
}

BENCHMARK(BM_CategoryTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runProgramBenchmarks(
        argc, argv, service, {.serviceArguments = {QStringLiteral("--list-records"), QString::number(records)}});
}
