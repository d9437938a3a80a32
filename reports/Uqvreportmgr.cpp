/*
 * Keeps the paper size and margins of the current report, stores them in the registry by report
 * title and turns them into Qt page layouts. Reading tries this run's memory, the user's hive, the
 * machine's hive and then the defaults; writing tries the machine, then the user, and may fall
 * back to memory. ReadPaper sets the title and key path that a later write uses, so a report's
 * paper has to be read before it is saved.
 */
#include "reports/Uqvreportmgr.h"

#include "core/Uqvprompt.h"
#include "platform/UqvRegistry.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

TqvReportMgr g_ReportMgr;

namespace {

// The order must match the cases of FloatField, and the loops over both count to 6.
const char *const kFloatNames[] = {"width", "length", "leftmargin", "rightmargin", "topmargin", "bottommargin"};

// Gives a pointer so that reading and writing share one mapping. An index outside 0 to 4 yields
// the bottom margin.
double *FloatField(TqvReportSize &p, int i)
{
    switch (i) {
    case 0:
        return &p.width;
    case 1:
        return &p.length;
    case 2:
        return &p.leftmargin;
    case 3:
        return &p.rightmargin;
    case 4:
        return &p.topmargin;
    default:
        return &p.bottommargin;
    }
}

// Reads a whole key; false when the key is missing or incomplete. Raises ERegistryException when the hive
// cannot be read.
bool ReadKey(HKEY root, const QString &path, TqvReportSize &out)
{
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(path))
        return false;
    // Filled separately and copied out at the end, so an incomplete key leaves the caller's paper
    // untouched.
    TqvReportSize read;
    try {
        for (int i = 0; i < 6; ++i)
            *FloatField(read, i) = reg.ReadFloat(QString::fromLatin1(kFloatNames[i]));
        read.papersize = reg.ReadInteger(QStringLiteral("papersize"));
        read.orientation = reg.ReadInteger(QStringLiteral("orientation"));
    } catch (const ERegistryException &e) {
        // A missing value or one of another type: the key is incomplete.
        if (!e.Message().startsWith(QLatin1String("Failed to get data")) &&
            !e.Message().startsWith(QLatin1String("Invalid data type")))
            throw;
        return false;
    }
    out = read;
    return true;
}

void WriteKey(HKEY root, const QString &path, const TqvReportSize &p)
{
    TRegistry reg(root);
    if (!reg.OpenKey(path, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(path));
    for (int i = 0; i < 6; ++i)
        reg.WriteFloat(QString::fromLatin1(kFloatNames[i]), *FloatField(const_cast<TqvReportSize &>(p), i));
    reg.WriteInteger(QStringLiteral("papersize"), p.papersize);
    reg.WriteInteger(QStringLiteral("orientation"), p.orientation);
}

void DeleteKey(HKEY root, const QString &path)
{
    try {
        TRegistry reg(root);
        if (reg.KeyExists(path))
            reg.DeleteKey(path);
    } catch (const Exception &) {
        // A user hive that cannot be read keeps what it has; the machine value is read before it anyway
        // only when the user hive has no valid key.
    }
}

} // namespace

void InitReportPaper(TqvReportSize &paper)
{
    paper = TqvReportSize();
}

// Returns an empty string for a usable paper, otherwise the message for the user. It judges both
// stored papers and those about to be saved.
QString CheckReportPaper(const TqvReportSize &p)
{
    // Finiteness comes first, because comparisons with NaN are false and such a value would pass
    // the tests below.
    const double values[] = {p.width, p.length, p.leftmargin, p.rightmargin, p.topmargin, p.bottommargin};
    for (double v : values)
        if (!std::isfinite(v))
            return QStringLiteral("纸张尺寸或边距不是数值。");
    if (p.width <= 0 || p.length <= 0)
        return QStringLiteral("纸张尺寸 %1 x %2 mm 无效。").arg(p.width).arg(p.length);
    if (p.width > 10000 || p.length > 10000)
        return QStringLiteral("纸张尺寸 %1 x %2 mm 过大。").arg(p.width).arg(p.length);
    if (p.leftmargin < 0 || p.rightmargin < 0 || p.topmargin < 0 || p.bottommargin < 0)
        return QStringLiteral("纸张边距不能为负数。");
    // Equality is refused too: margins of 100 and 110 mm on a 210 mm sheet leave nothing to print
    // on.
    if (p.leftmargin + p.rightmargin >= p.width || p.topmargin + p.bottommargin >= p.length)
        return QStringLiteral("纸张边距 (左 %1, 右 %2, 上 %3, 下 %4 mm) 超出了纸张 %5 x %6 mm，没有可打印的区域。")
            .arg(p.leftmargin)
            .arg(p.rightmargin)
            .arg(p.topmargin)
            .arg(p.bottommargin)
            .arg(p.width)
            .arg(p.length);
    return QString();
}

QString ReportPaperKeyPath(const QString &title)
{
    return QStringLiteral("\\SoftWare\\qvReoprtMgr\\paper\\") + title;
}

TqvReportMgr::TqvReportMgr()
{
    InitReportPaper(paper);
    InitReportPaper(defaults);
}

void TqvReportMgr::LoadPaper(const QString &reportTitle, const TqvReportSize &reportDefaults)
{
    // Set before reading, since Read falls back to them and may store them.
    defaults = reportDefaults;
    ReadPaper(reportTitle);
}

void TqvReportMgr::ReadPaper(const QString &reportTitle)
{
    title = reportTitle;
    keyPath = ReportPaperKeyPath(reportTitle);
    Read();
}

void TqvReportMgr::Read()
{
    m_problem.clear();
    QStringList problems;
    // An entry exists here only after a requested save failed in both hives, so it is newer than
    // what they hold. The upper-case key makes titles match regardless of letter case, as registry
    // keys do.
    auto mem = m_memory.find(title.toUpper());
    if (mem != m_memory.end()) {
        paper = mem->second;
        m_readScope = TqvPaperScope::Memory;
        return;
    }
    // Stays true while the hives merely lack a complete key. An unreadable or refused one clears
    // it, so that the defaults don't overwrite what should be left for inspection.
    bool incomplete = true;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        TqvReportSize found;
        try {
            if (!ReadKey(root, keyPath, found))
                continue;
        } catch (const Exception &e) {
            // A damaged or unreadable hive: left for inspection, the next scope or the defaults are used.
            problems << e.Message();
            incomplete = false;
            continue;
        }
        const QString bad = CheckReportPaper(found);
        if (!bad.isEmpty()) {
            problems << QStringLiteral("报表“%1”保存的纸张设置被拒绝：%2").arg(title, bad);
            incomplete = false;
            continue;
        }
        paper = found;
        m_readScope = root == HKEY_CURRENT_USER ? TqvPaperScope::User : TqvPaperScope::Machine;
        return;
    }
    paper = defaults;
    m_readScope = TqvPaperScope::Defaults;
    if (incomplete) {
        // First use on this machine (or an incomplete key): the defaults become the stored setting.
        Write(defaults, false);
    }
    if (!problems.isEmpty()) {
        m_problem = problems.join(QStringLiteral("\n")) + QStringLiteral("\n使用默认纸张设置。");
        QvTell(m_problem, TqvMsgIcon::Warning);
    }
}

// With `reportFailure` false a failure stays silent and nothing is kept in memory, because the
// next read arrives at the same defaults anyway.
void TqvReportMgr::Write(const TqvReportSize &value, bool reportFailure)
{
    try {
        WriteKey(HKEY_LOCAL_MACHINE, keyPath, value);
        m_writeScope = TqvPaperScope::Machine;
        m_memory.erase(title.toUpper());
        // Read looks at the user hive first, so an older key left there would hide the value just
        // written for the machine.
        DeleteKey(HKEY_CURRENT_USER, keyPath);
        return;
    } catch (const Exception &) {
        // The machine scope is not writable for this user: the user scope takes the setting.
    }
    try {
        WriteKey(HKEY_CURRENT_USER, keyPath, value);
        m_writeScope = TqvPaperScope::User;
        m_memory.erase(title.toUpper());
        return;
    } catch (const Exception &e) {
        if (reportFailure)
            m_problem = QStringLiteral("纸张设置无法保存（%1），本次运行期间有效。").arg(e.Message());
    }
    if (reportFailure) {
        m_memory[title.toUpper()] = value;
        m_writeScope = TqvPaperScope::Memory;
    }
}

void TqvReportMgr::SavePaper()
{
    SavePaper(GetCurrentPrinterMargins());
}

// Works on a copy, so a refused paper leaves the member unchanged. Margins are raised to the
// printer's minimum, sizes are held to 30 to 1000 mm by 50 to 1000 mm.
void TqvReportMgr::SavePaper(const QMargins &printerMargins)
{
    TqvReportSize p = paper;
    // Hundredths of a millimetre become whole millimetres by integer division: 423 gives 4, so a
    // margin of 3 mm is raised to 4.
    const int mins[] = {printerMargins.left() / 100, printerMargins.top() / 100, printerMargins.right() / 100,
                        printerMargins.bottom() / 100};
    if (mins[0] > p.leftmargin)
        p.leftmargin = mins[0];
    if (mins[1] > p.topmargin)
        p.topmargin = mins[1];
    if (mins[2] > p.rightmargin)
        p.rightmargin = mins[2];
    if (mins[3] > p.bottommargin)
        p.bottommargin = mins[3];
    // Written as a negated comparison so that NaN is replaced by the minimum as well.
    if (!(p.width >= 30))
        p.width = 30;
    if (p.width > 1000)
        p.width = 1000;
    if (!(p.length >= 50))
        p.length = 50;
    if (p.length > 1000)
        p.length = 1000;
    // Checked after the adjustments, since raised margins can use up a narrow sheet: 15 mm on both
    // sides of 30 mm is refused.
    const QString bad = CheckReportPaper(p);
    if (!bad.isEmpty())
        throw Exception(bad);
    paper = p;
    m_problem.clear();
    Write(paper, true);
}

// Portrait keeps Qt from swapping width and length, so the sheet is used as stored. Full-page mode
// keeps the margins in the layout but puts the drawing origin at the corner of the sheet.
QPageLayout TqvReportMgr::ApplyPaper() const
{
    const QPageSize size(QSizeF(paper.width, paper.length), QPageSize::Millimeter, title, QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait,
                       QMarginsF(paper.leftmargin, paper.topmargin, paper.rightmargin, paper.bottommargin),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// Cuts the size to tenths of a millimetre, 209.97 becoming 209.9.
QPageSize TqvReportMgr::PaperForm() const
{
    return QPageSize(QSizeF(std::trunc(paper.width * 10) / 10, std::trunc(paper.length * 10) / 10),
                     QPageSize::Millimeter, title, QPageSize::ExactMatch);
}

// Reads the stored paper again first, so changes made to `paper` without saving are replaced. A
// copy count of zero or less prints one copy.
void TqvReportMgr::FillPrinter(QPrinter &printer)
{
    ReadPaper(title);
    printer.setPageLayout(ApplyPaper());
    printer.setFullPage(true);
    printer.setCopyCount(copies > 0 ? copies : 1);
    printer.setCollateCopies(collate != 0);
    printer.setDocName(title);
}

// Returns hundredths of a millimetre, cut toward zero, whatever unit the layout uses: 12 points
// are 4.233 mm and give 423. SavePaper divides by 100 again.
QMargins GetPrinterMargins(const QPrinter &printer)
{
    const QMarginsF m = printer.pageLayout().minimumMargins();
    const QPageLayout::Unit unit = printer.pageLayout().units();
    const double toMm = unit == QPageLayout::Millimeter ? 1.0
                        : unit == QPageLayout::Point    ? 25.4 / 72.0
                        : unit == QPageLayout::Inch     ? 25.4
                        : unit == QPageLayout::Pica     ? 25.4 / 6.0
                        : unit == QPageLayout::Didot    ? 0.376
                        : unit == QPageLayout::Cicero   ? 4.512
                                                        : 1.0;
    auto h = [&](double v) { return static_cast<int>(std::trunc(v * toMm * 100)); };
    return QMargins(h(m.left()), h(m.top()), h(m.right()), h(m.bottom()));
}

bool HasCurrentPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Without a usable printer the margins are all zero, so SavePaper raises none. An empty printer
// name stands for the system's default printer.
QMargins GetCurrentPrinterMargins()
{
    if (!HasCurrentPrinter())
        return QMargins();
    QPrinterInfo info = g_ReportMgr.printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                          : QPrinterInfo::printerInfo(g_ReportMgr.printerName);
    if (info.isNull())
        return QMargins();
    QPrinter printer(info);
    return GetPrinterMargins(printer);
}

// Only values of a numeric type are blanked when zero; a string "0" keeps its text, as does a
// number that merely rounds to zero in display.
QString BlankZeroPrint(const QVariant &value, const QString &displayText)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong: {
        const double v = value.toDouble(&ok);
        if (ok && v == 0)
            return QString();
        return displayText;
    }
    default:
        return displayText;
    }
}
