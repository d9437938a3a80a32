#pragma once
// The in-house guest lists: one ruled card per stay row it is given, in their order, for the police
// registration of the guests. TPGuoNeiLvKeXinXi is the general list under the caller's title (which is also
// its paper key, so each title keeps its own paper); the overseas-Chinese and foreign lists
// (UpHuaQiaoXinXi, UpWaiGuoLvKeXinXi) share its layout.
//
// A list runs no statement and reads no data set: the caller hands it the rows with their display texts
// (RptDisplayRows of the stays it shows), so the preview does not change when the caller re-reads its list
// afterwards. No rows print the header, the title row and the footer without cards.
//
//     PreviewGuoNeiLvKeXinXi(this, QStringLiteral("在住散客"), RptDisplayRows(stays));
#include "reports/UqvReport.h"

#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
class TDataSet;

// The rows of a data set as they print: every column's display text (the raw value for the columns named
// in rawColumns), read row by row without moving the data set and without its events; every row, or only
// the current one. A closed data set gives no rows.
std::shared_ptr<TqvRptTable> RptDisplayRows(TDataSet *dataSet, bool currentOnly = false,
                                            const QStringList &rawColumns = {});

// One caption and its field on a card row.
struct TGuestCardCell {
    QString caption;
    QString field;
    double valuePt = 11;
};
using TGuestCardRow = std::vector<TGuestCardCell>;

// A footer text: a caption followed by the operator or the print time.
struct TGuestListFooterItem {
    QString caption;
    bool printTime = false;
};

// The shared layout of the three lists.
class TpGuestCardList : public TqvReport {
public:
    ~TpGuestCardList() override;
    void ApplyPaperMethod() override;
    // Lays the bands out again for the current paper (the preview does it after a paper change).
    void BuildBands();

    QString PrintedTitle;
    QString PageCaption;
    QString OrgLine;  // qrlDanWei
    QString Operator; // qrlCaoZuoYuan
    std::vector<TGuestCardRow> CardRows;
    std::vector<TGuestListFooterItem> Footer;

protected:
    TpGuestCardList();
    // Takes the rows (none for null) and sets the organisation line and the operator.
    void TakeRows(TqvRptTablePtr rows);
};

// The general list ("所有在住旅客", "在住国内旅客", "在住散客" …): its title is the report title and the printed
// title.
class TPGuoNeiLvKeXinXi : public TpGuestCardList {
public:
    TPGuoNeiLvKeXinXi(QWidget *owner, const QString &title, TqvRptTablePtr rows);
};

// Builds the general list of the rows under the title and shows it; returns when the preview is closed.
void PreviewGuoNeiLvKeXinXi(QWidget *owner, const QString &title, TqvRptTablePtr rows);
