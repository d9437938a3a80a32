#pragma once
// The in-house guest lists: one ruled card per stay of the hotel module's in-house registrations
// (dmtolq->tbzhusudengji) exactly as the registration desk has them open, in its order, for the police
// registration of the guests. TPGuoNeiLvKeXinXi is the general list under the caller's title (which is also
// its paper key, so each title keeps its own paper); the overseas-Chinese and foreign lists
// (UpHuaQiaoXinXi, UpWaiGuoLvKeXinXi) share its layout.
//
// A list runs no statement: it copies the rows with their display texts when it is built, so the preview
// does not change when the desk re-reads its list afterwards. An empty or closed data set prints the
// header, the title row and the footer without cards.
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
    // Copies the rows of tbzhusudengji and sets the organisation line and the operator.
    void TakeInHouseRows();
};

// The general list ("所有在住旅客", "在住国内旅客", "在住散客" …): its title is the report title and the printed
// title.
class TPGuoNeiLvKeXinXi : public TpGuestCardList {
public:
    TPGuoNeiLvKeXinXi(QWidget *owner, const QString &title);
};

// Builds the general list under the title and shows it; returns when the preview is closed.
void PreviewGuoNeiLvKeXinXi(QWidget *owner, const QString &title);
