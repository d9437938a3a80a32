#pragma once
// The report paper manager: the paper of each report (size and margins in millimetres) kept per report
// title, applied to the report's page before it is laid out, turned into the printer's page layout and
// page size (a page size named after the title stands for the printer form), and the blank-zero text of
// number columns. One manager for the program, g_ReportMgr; main thread only.
//
// Where a paper is kept, per title, under "SoftWare\qvReoprtMgr\paper\<title>" (values width, length,
// leftmargin, rightmargin, topmargin, bottommargin as 8-byte doubles, papersize and orientation as
// integers):
//  - the machine scope (the machine hive in the program folder), where every paper goes first;
//  - the user scope (the user hive), used only when the machine hive cannot be written;
//  - memory, for the rest of the run, when neither can be written.
// Reading takes the first complete and valid key in the order memory, user, machine. A missing or
// incomplete key is replaced by the report's defaults. A key with a size of 0 or margins that leave no room
// for a page is refused with a message and the defaults are used; so is a hive file that cannot be read,
// which is left as it is. The report is always shown.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QVariant>
#include <map>

class QPrinter;

struct TqvReportSize {
    double width = 210;       // mm
    double length = 297;      // mm
    double leftmargin = 10;   // mm
    double topmargin = 10;    // mm
    double rightmargin = 10;  // mm
    double bottommargin = 10; // mm
    int papersize = 256;      // the Windows code of a user-defined paper
    int orientation = 1;      // 1 portrait, 2 landscape

    bool operator==(const TqvReportSize &) const = default;
};

// Fills the defaults above.
void InitReportPaper(TqvReportSize &paper);
// Empty when the paper can be used; else why not (a size of 0, negative margins, margins that leave no
// printable area, a size or margin that is no number).
QString CheckReportPaper(const TqvReportSize &paper);

// Where a paper setting was read from or written to.
enum class TqvPaperScope { Defaults, Machine, User, Memory };

// The registry path of a title's paper.
QString ReportPaperKeyPath(const QString &title);

class TqvReportMgr {
public:
    TqvReportMgr();

    TqvReportSize paper;    // the current paper: applied, saved and printed
    QString keyPath;        // "\SoftWare\qvReoprtMgr\paper\" + title
    QString title;          // the current report's title
    TqvReportSize defaults; // the defaults the current report handed in
    short copies = 1;
    short collate = 0;

    // Takes the report's title and defaults and reads its paper (see above).
    void LoadPaper(const QString &reportTitle, const TqvReportSize &reportDefaults);
    // The same with the defaults last handed in.
    void ReadPaper(const QString &reportTitle);
    // Raises the margins to the current printer's unprintable margins (whole millimetres, cut toward zero),
    // clamps the size (width 30..1000, length 50..1000) and stores the paper under the title. Raises an
    // Exception with the reason, storing nothing, when the margins leave no printable area.
    void SavePaper();
    // The same with the printer's unprintable margins given in hundredths of a millimetre.
    void SavePaper(const QMargins &printerMargins);

    // The page layout of the current paper as reports lay out on it: a portrait page of width x length
    // (a landscape paper is a portrait page wider than long) with the four margins, millimetres.
    QPageLayout ApplyPaper() const;
    // The printer's page size for the current paper, named after the title (our printer form).
    QPageSize PaperForm() const;
    // Puts the current paper (read again from its key), copies and collation on a printer.
    void FillPrinter(QPrinter &printer);

    // The scope the last read took the paper from, and the one the last write went to.
    TqvPaperScope ReadScope() const { return m_readScope; }
    TqvPaperScope WriteScope() const { return m_writeScope; }
    // What the last read or write had to refuse or fall back from (empty when nothing).
    QString LastProblem() const { return m_problem; }

    // The application's current printer ("" for the system's default printer).
    QString printerName;

    // Forgets the papers kept in memory (tests).
    void ForgetMemoryPapers() { m_memory.clear(); }

private:
    void Read();
    void Write(const TqvReportSize &value, bool reportFailure);

    std::map<QString, TqvReportSize> m_memory; // by upper-cased title
    TqvPaperScope m_readScope = TqvPaperScope::Defaults;
    TqvPaperScope m_writeScope = TqvPaperScope::Defaults;
    QString m_problem;
};

extern TqvReportMgr g_ReportMgr;

// The unprintable margins of a printer in hundredths of a millimetre (left, top, right, bottom).
QMargins GetPrinterMargins(const QPrinter &printer);
// The unprintable margins of the application's current printer (none without a printer).
QMargins GetCurrentPrinterMargins();
// True when the system has a printer to print on.
bool HasCurrentPrinter();

// The print text of a number column: empty for a number equal to 0, else the display text; a value that is
// no number keeps its display text.
QString BlankZeroPrint(const QVariant &value, const QString &displayText);
