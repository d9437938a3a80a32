#pragma once
// The information texts of the room information panel: an in-house stay (kind 0, charges up to now), a
// checked-out individual stay (kind 1, the settled figures as stored), the in-house team of a stay (kind 2)
// and a checked-out team (kind 3), with their consumption, room changes, deposits, member rebates and
// payments after check-out. The text is appended to a rich-text document, one paragraph per line, in
// columns counted in bytes of the GBK form (two per Chinese character), so a fixed-pitch CJK font lines
// them up.
//
//     TZzRoomHintMgr builder(stay);
//     builder.BuildHint(edit->document());
//     title->setText(builder.Title);
//
// Nothing is saved: charges are recomputed without saving and every query only reads. Main thread only.
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <memory>

class QTextDocument;

// printf-style line building with widths in GBK bytes: "%-12s" pads on the right, "%12s" on the left,
// "%s" as it is; "hs", "ls" and "lu" mean the same as "s" (numbers are passed as text). A longer value is
// never cut. "%%" is a percent sign.
QString GbkFormat(const QString &format, const QStringList &values);
// Bytes of the GBK form of the text.
int GbkWidth(const QString &text);

// The text's date-time ("yyyy-MM-dd HH:mm:ss", the time left out at midnight); a blank for the zero date.
QString HintDateTimeText(const QDateTime &value);
// Money in a detail list ("￥###,###,###,##0.00"), or an empty cell for exactly 0 when `emptyForZero`.
QString HintMoneyText(const QString &picture, double value, bool emptyForZero = false);

class TRoomHintMgr {
public:
    explicit TRoomHintMgr(const TRoomOption &stay);
    virtual ~TRoomHintMgr();
    TRoomHintMgr(const TRoomHintMgr &) = delete;
    TRoomHintMgr &operator=(const TRoomHintMgr &) = delete;

    // Sets Kind and Title and appends the whole text to the document's content.
    virtual void BuildHint(QTextDocument *document) = 0;

    QString Title;
    int Kind = 0;
    TRoomOption Stay;
    TTuanDuiInfo Team;

    // The builder of a kind (0 … 3); null for another kind.
    static std::unique_ptr<TRoomHintMgr> Create(int kind, const TRoomOption &stay);

protected:
    void AppendLine(const QString &text, const QColor &color);
    void AppendHeading(const QString &text);
    void AppendRule(QChar character);
    void AppendBlankLines(int count);

    void AppendConsumptionList();
    void AppendRoomChangeList();
    void AppendDepositList();
    void AppendRebateList();
    void AppendPaymentList();

    double PaymentTotal() const;
    void LoadTeamAndRecompute(const QString &tableName, QDateTime &now);
    void AppendTeamHead(const QDateTime &now, int checkedOutWidth);

    QTextDocument *m_document = nullptr;
    QTextCharFormat m_format;
};

class TZzRoomHintMgr : public TRoomHintMgr {
public:
    using TRoomHintMgr::TRoomHintMgr;
    void BuildHint(QTextDocument *document) override;
};

class TJzRoomHintMgr : public TRoomHintMgr {
public:
    using TRoomHintMgr::TRoomHintMgr;
    void BuildHint(QTextDocument *document) override;
};

class TZzTeamHintMgr : public TRoomHintMgr {
public:
    using TRoomHintMgr::TRoomHintMgr;
    void BuildHint(QTextDocument *document) override;
};

class TJzTeamHintMgr : public TRoomHintMgr {
public:
    using TRoomHintMgr::TRoomHintMgr;
    void BuildHint(QTextDocument *document) override;
};

// The file name proposed when the panel's text is saved, by kind (see the panel), cleaned of everything
// that would make it a path or an invalid name (path separators, "..", leading dots, control characters,
// the characters file systems refuse); "房间信息" when nothing is left.
QString RoomHintFileName(int kind, const TRoomOption &stay, const QString &title);
QString CleanFileName(const QString &name);
// The report title of the panel's print-out, by kind.
// The document as RTF (code page 936 font table, colours, sizes and bold of its fragments).
QByteArray DocumentToRtf(const QTextDocument &document);
QString RoomHintReportTitle(int kind, const TRoomOption &stay, const QString &title);
