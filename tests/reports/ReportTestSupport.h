#pragma once
// Helpers of the report tests: a list report of numbered rows with groups and sums, reading a PDF back
// (pdftotext, pdfinfo, pdftoppm of poppler-utils: skipped outside CI when they are missing), spoiling a PDF
// between its pages and its text layer, and the prompt that records what the reports tell.
#include "core/Uqvprompt.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/PromptScope.h"
#include "tests/support/VexoTestSupport.h"
#include "tests/support/WindowControls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace rpttest {

// Rows (group, name, amount): `count` rows, groups of `perGroup` rows, amount = row number (1-based).
inline std::shared_ptr<TqvRptTable> NumberedRows(int count, int perGroup)
{
    auto t = std::make_shared<TqvRptTable>();
    t->columns = {QStringLiteral("grp"), QStringLiteral("name"), QStringLiteral("amount")};
    for (int i = 1; i <= count; ++i)
        t->rows.push_back({QStringLiteral("组%1").arg((i - 1) / perGroup + 1, 2, 10, QLatin1Char('0')),
                           QStringLiteral("项目%1号").arg(i, 5, 10, QLatin1Char('0')), static_cast<double>(i)});
    return t;
}

// A grouped list: page header with "页码:" N "/" M, column heads, group header and footer with the group
// sum, detail, summary with the grand total and the row count, page footer with the page sum.
inline std::unique_ptr<TqvReport> ListReport(std::shared_ptr<const TqvRptTable> rows, bool withGroups = true)
{
    auto r = std::make_unique<TqvReport>();
    r->ReportTitle = QStringLiteral("测试清单");
    r->table = std::move(rows);
    r->PrintTimeSource = [] { return QDateTime(QDate(2024, 5, 2), QTime(11, 0)); };
    TqvRptBand &ph = r->AddBand(TqvBandKind::PageHeader, 8);
    ph.ruleBottom = true;
    ph.Add(TqvItemKind::Label, QRectF(0, 1, 100, 6), QStringLiteral("测试清单")).fontPt = 12;
    TqvRptItem &pn = ph.Add(TqvItemKind::PageNumber, QRectF(120, 1, 30, 6));
    pn.prefix = QStringLiteral("页码:");
    TqvRptItem &pc = ph.Add(TqvItemKind::PageCount, QRectF(150, 1, 40, 6));
    pc.prefix = QStringLiteral("共");
    TqvRptBand &ch = r->AddBand(TqvBandKind::ColumnHeader, 6);
    ch.Add(TqvItemKind::Label, QRectF(0, 0, 60, 6), QStringLiteral("名称"));
    ch.Add(TqvItemKind::Label, QRectF(100, 0, 40, 6), QStringLiteral("金额")).align = Qt::AlignRight | Qt::AlignVCenter;
    if (withGroups) {
        TqvRptBand &gh = r->AddBand(TqvBandKind::GroupHeader, 6);
        gh.groupColumn = QStringLiteral("grp");
        TqvRptItem &g = gh.Add(TqvItemKind::Field, QRectF(0, 0, 60, 6), QStringLiteral("grp"));
        g.prefix = QStringLiteral("分组:");
    }
    TqvRptBand &d = r->AddBand(TqvBandKind::Detail, 5);
    d.Add(TqvItemKind::Field, QRectF(0, 0, 60, 5), QStringLiteral("name"));
    d.Add(TqvItemKind::Field, QRectF(100, 0, 40, 5), QStringLiteral("amount")).align =
        Qt::AlignRight | Qt::AlignVCenter;
    if (withGroups) {
        TqvRptBand &gf = r->AddBand(TqvBandKind::GroupFooter, 6);
        gf.groupColumn = QStringLiteral("grp");
        gf.Add(TqvItemKind::Field, QRectF(0, 0, 40, 6), QStringLiteral("grp")).prefix = QStringLiteral("小计 ");
        TqvRptItem &s = gf.Add(TqvItemKind::Sum, QRectF(60, 0, 80, 6), QStringLiteral("amount"));
        s.prefix = QStringLiteral("组合计=");
        s.align = Qt::AlignRight | Qt::AlignVCenter;
    }
    TqvRptBand &sum = r->AddBand(TqvBandKind::Summary, 8);
    TqvRptItem &total = sum.Add(TqvItemKind::Sum, QRectF(40, 1, 100, 6), QStringLiteral("amount"));
    total.prefix = QStringLiteral("总计=");
    total.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.Add(TqvItemKind::Count, QRectF(150, 1, 40, 6)).prefix = QStringLiteral("记录数:");
    TqvRptBand &pf = r->AddBand(TqvBandKind::PageFooter, 7);
    pf.ruleTop = true;
    TqvRptItem &ps = pf.Add(TqvItemKind::Sum, QRectF(0, 1, 80, 5), QStringLiteral("amount"));
    ps.prefix = QStringLiteral("本页合计=");
    TqvRptItem &pt = pf.Add(TqvItemKind::PrintTime, QRectF(90, 1, 90, 5));
    pt.prefix = QStringLiteral("制表时间:");
    return r;
}

// Runs a poppler tool; nullopt when it is not installed.
inline std::optional<QString> RunTool(const QString &tool, const QStringList &args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Skips (outside CI) or fails (CI) a test that needs a tool that is missing (from the Debian package named).
#define RPT_REQUIRE_TOOL_FROM(tool, package)                                                                           \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) {                                              \
        if (::vexotest::IsCi())                                                                                        \
            FAIL() << tool " is missing (Debian " package ")";                                                         \
        else                                                                                                           \
            GTEST_SKIP() << tool " is missing (Debian " package ")";                                                   \
    }
// The same for a poppler tool.
#define RPT_REQUIRE_TOOL(tool) RPT_REQUIRE_TOOL_FROM(tool, "poppler-utils")

// The text of one page (1-based) or of the whole file (page 0) as pdftotext reads it, layout kept.
inline QString RawPdfText(const QString &file, int page = 0)
{
    QStringList args = {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << file << QStringLiteral("-");
    return RunTool(QStringLiteral("pdftotext"), args).value_or(QString());
}

// The same with full-width forms as their plain forms.
inline QString PdfText(const QString &file, int page = 0)
{
    return RawPdfText(file, page).normalized(QString::NormalizationForm_KC);
}

// Every text the report printed is found on its page of the PDF as pdftotext reads it, nothing folded
// (white space left out): each character is the one printed, in every font. A word-wrapped text, whose
// lines may stand between other columns' texts, is found character by character.
inline ::testing::AssertionResult EveryPrintedTextIsFound(const TqvReport &report, const QString &file)
{
    // Line separators of multi-line texts count as white space.
    const auto withoutSpace = [](QString s) {
        s.removeIf([](QChar c) { return c.isSpace(); });
        return s;
    };
    int found = 0;
    for (int p = 0; p < report.PageCount(); ++p) {
        const QString page = withoutSpace(RawPdfText(file, p + 1));
        for (const TqvPlacedBand &pb : report.Page(p).bands) {
            for (size_t i = 0; i < pb.texts.size() && i < pb.band->items.size(); ++i) {
                const TqvRptItem &item = pb.band->items[i];
                if (pb.hidden[i] || item.kind == TqvItemKind::HLine || item.kind == TqvItemKind::VLine ||
                    item.kind == TqvItemKind::Frame || item.kind == TqvItemKind::Image)
                    continue;
                const QString printed =
                    withoutSpace(item.kind == TqvItemKind::PageCount ? item.prefix + QString::number(report.PageCount())
                                                                     : pb.texts[i]);
                if (printed.isEmpty())
                    continue;
                const bool there = item.wordWrap ? std::all_of(printed.begin(), printed.end(),
                                                               [&](QChar c) { return page.contains(c); })
                                                 : page.contains(printed);
                if (!there)
                    return ::testing::AssertionFailure()
                           << "page " << p + 1 << " lacks \"" << printed.toStdString() << "\":\n"
                           << page.toStdString();
                ++found;
            }
        }
    }
    if (found == 0)
        return ::testing::AssertionFailure() << "the report printed no text";
    return ::testing::AssertionSuccess() << found << " texts found";
}

inline int PdfPages(const QString &file)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file}).value_or(QString());
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// True for a file that begins as a PDF file does.
inline bool StartsAsPdf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.size() > 0 && f.read(5) == "%PDF-";
}

// How a PDF file is spoilt after its pages were written and before its text layer is (as another program or a
// full disk might leave it): `Astray` points its cross-reference table's offset at the file's start, so that
// the mend of the text layer cannot follow the file while it stays whole (readers rebuild the table and read
// it); `CutShort` cuts its end off.
enum class PdfSpoil { None, Astray, CutShort };

inline void SpoilPdf(const QString &file, PdfSpoil spoil)
{
    QFile f(file);
    if (spoil == PdfSpoil::None || !f.open(QIODevice::ReadWrite))
        return;
    if (spoil == PdfSpoil::CutShort) {
        f.resize(f.size() - 40);
        return;
    }
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.lastIndexOf("startxref");
    for (qsizetype i = at + 9; at >= 0 && i < bytes.size() && bytes[i] != '%'; ++i)
        if (std::isdigit(static_cast<unsigned char>(bytes[i])))
            bytes[i] = '0';
    f.seek(0);
    f.write(bytes);
}

// Spoils every PDF file written while the object lives as `spoil` says.
class PdfSpoilScope {
public:
    explicit PdfSpoilScope(PdfSpoil spoil)
    {
        SetPdfPagesWrittenHook([spoil](const QString &file) { SpoilPdf(file, spoil); });
    }
    ~PdfSpoilScope() { SetPdfPagesWrittenHook(nullptr); }
    PdfSpoilScope(const PdfSpoilScope &) = delete;
    PdfSpoilScope &operator=(const PdfSpoilScope &) = delete;
};

// Renders the pages to <$VEXO_GRAB_DIR>/<name>-<page>.png (at `dpi`) for a look, when that folder is named
// (and pdftoppm is there); otherwise nothing is written.
inline void PdfToPng(const QString &file, const QString &name, int dpi = 60)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), file, QDir(dir).filePath(name)});
}

// Saves a picture of the widget as <$VEXO_GRAB_DIR>/<name>.png for a look, when that folder is named.
inline void SaveGrab(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Arms the closing of the next report preview once it has built its report (2 s at most), its report's title
// noted in `title`: the step's id, to drop once the preview's loop is over (DropModalStep).
inline int CloseNextPreview(QString &title)
{
    return vexotest::OnNextWindowWhere([](QWidget *w) { return qobject_cast<Tpfrmpreview *>(w) != nullptr; },
                                       [&title](QWidget *w) {
                                           auto *p = qobject_cast<Tpfrmpreview *>(w);
                                           for (int i = 0; i < 400 && p->Generating(); ++i)
                                               QTest::qWait(5);
                                           title = p->Report()->ReportTitle;
                                           vexotest::Click(p, "tbnClose");
                                       });
}

// Text with compatibility forms folded and all white space removed, for matching read-back PDF text.
inline QString NoSpace(const QString &s)
{
    return s.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

// A money value as the reports print it ("￥###,###,###,##0.00").
inline QString Money(double v)
{
    return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), v);
}

// A money value as the reports print it, empty when zero.
inline QString BlankMoney(double v)
{
    return v == 0 ? QString() : Money(v);
}

// Text with every run of white space made one space.
inline QString Squeeze(const QString &s)
{
    return s.simplified();
}

// Records what is told and shown.
class RecordingPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        questions << text;
        return true;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told << text; }
    void ShowError(const QString &text) override { errors << text; }
    QStringList questions, told, errors;
};

using PromptScope = TPromptScope<RecordingPrompt>;

} // namespace rpttest
