// The first print preview of a session against a later one: a plain timed program. Each measurement runs
// in a process of its own, started by this program, so that "first" means what it means to the operator
// (nothing of fonts, printers or the report engine loaded yet); the program's font substitutes are
// installed first, as its start-up does. Reported, wall time and the main thread's CPU time:
//
//   whole:  the first preview opened (a report of `rows` rows, 17 pages by default) until its first page
//           is painted, then a second preview of the same report;
//   parts:  in another fresh process, what the first preview may pay for, one after the other: the print
//           server asked for its printers as printing asks it (the list, the default printer's name), the
//           report fonts' first text laid out, the first preview opened and painted (what is left of it), a
//           second one.
//
// With `cold` = 1 the font files and the print-support libraries are first dropped from the system's file
// cache (as after a restart of the machine). A print server that answers late is stood in for by
// bench/report/slow-print-server.py (CUPS_SERVER=127.0.0.1:<port>). Run it under a display as the program
// runs:
//
//     tests/journey/run-under-xvfb.sh build/bench/bin/bench_preview [rows=850] [cold=0]
#include "bench/report/BenchReport.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Uqvfonts.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds since the last Lap.
class TLap {
public:
    TLap() { m_wall.start(); }
    void Print(const char *what)
    {
        const double cpu = ThreadCpuMs();
        std::printf("  %-38s %8.1f ms (CPU %.1f ms)\n", what, double(m_wall.nsecsElapsed()) / 1e6, cpu - m_cpu);
        std::fflush(stdout);
        Restart();
    }
    void Restart()
    {
        m_wall.restart();
        m_cpu = ThreadCpuMs();
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = ThreadCpuMs();
};

// Drops a file's pages from the system's file cache.
void Evict(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void EvictFontsAndPrintSupport()
{
    for (const char *dir : {"/usr/share/fonts", "/usr/lib/x86_64-linux-gnu"}) {
        QDirIterator it(QString::fromLatin1(dir), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.startsWith(QLatin1String("/usr/share/fonts")) || f.contains(QLatin1String("libcups")) ||
                f.contains(QLatin1String("PrintSupport")) || f.contains(QLatin1String("printsupport")))
                Evict(f);
        }
    }
}

// Opens the preview of the report, waits until its first page is on the screen (lap `shown`), then lays
// out the other pages and closes it (not timed); the report's pages.
int PreviewShown(const std::shared_ptr<TqvReport> &report, TLap &lap, const char *shown)
{
    Tpfrmpreview *w = OpenReportPreview(report);
    QElapsedTimer t;
    t.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->grab(); // the first page painted
    lap.Print(shown);
    w->FinishLayout();
    w->close();
    QCoreApplication::processEvents();
    lap.Restart();
    return report->PageCount();
}

int Child(TLap &lap, const QString &mode, int rows)
{
    InstallFontSubstitutes();
    lap.Print("program start (application, fonts)");
    if (mode == QLatin1String("parts")) {
        const bool any = HasCurrentPrinter();
        const QString name = any ? QPrinterInfo::defaultPrinterName() : QString();
        lap.Print(any ? "printers asked, as printing asks" : "printers asked, as printing asks (none)");
        QTextLayout layout(QStringLiteral("性能测试清单 旅客123 金额 1,234.50"),
                           RptFont(QStringLiteral("宋体"), 9, false));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QTextLayout bold(QStringLiteral("小计: 本页合计:"), RptFont(QStringLiteral("宋体"), 12, true));
        bold.beginLayout();
        bold.createLine();
        bold.endLayout();
        lap.Print("report fonts, first text");
    }
    const int pages =
        PreviewShown(benchreport::Report(rows), lap,
                     mode == QLatin1String("parts") ? "first preview, the rest of it, shown" : "first preview shown");
    PreviewShown(benchreport::Report(rows), lap, "second preview shown");
    if (mode == QLatin1String("whole"))
        std::printf("  (the report: %d rows, %d pages)\n", rows, pages);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0 && argc > 3) {
        TLap lap;
        QApplication app(argc, argv);
        return Child(lap, QString::fromLatin1(argv[2]), std::atoi(argv[3]));
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 850;
    const bool cold = argc > 2 && std::atoi(argv[2]) != 0;
    // Paper settings and the like go to folders of this run.
    QTemporaryDir home, user;
    qputenv("VEXO_HOME", home.path().toUtf8());
    qputenv("VEXO_USER_DATA", user.path().toUtf8());
    std::printf("platform %s%s\n",
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)")).toLatin1().constData(),
                cold ? "; fonts and print support dropped from the file cache first" : "");
    for (const char *mode : {"whole", "parts"}) {
        if (cold)
            EvictFontsAndPrintSupport();
        std::printf("%s:\n", mode);
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(argv[0]),
                    {QStringLiteral("--child"), QString::fromLatin1(mode), QString::number(rows)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            std::printf("  the measurement failed\n");
        std::printf("  %-38s %8.1f ms\n", "process, start to end", double(t.nsecsElapsed()) / 1e6);
    }
    return 0;
}
