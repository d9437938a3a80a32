#pragma once
// The lodging notice "住宿通知单" of one in-house stay, printed at the registration desk: room and level,
// check-in time, reception object, rent style, room changes, prices, deposit, the guest's identity, paying
// unit and settlement style, the guest's remark and the hotel's notice to guests (CommonOption.LvkeNotice),
// with a line for the guest's signature. Half a page (210 × 120 mm) by default, paper title "住宿通知单".
//
// The stay's row is read once, with the display texts of the stay grids, when the notice is built; the
// hourly prices are on a band that never prints.
#include "hotel/URoomOption.h"
#include "reports/UqvReport.h"

#include <map>

class QWidget;

class TpZhuSuTongZhiDan : public TqvReport {
public:
    // Reads the stay by its djlsh; a failing statement raises its message. A djlsh without an in-house
    // row gives a notice with empty fields.
    TpZhuSuTongZhiDan(QWidget *owner, const TRoomOption &stay);
    ~TpZhuSuTongZhiDan() override;

    int djlsh;
    QString TitleText;  // organisation name + " 住宿通知单"
    QString NoticeText; // the notice to guests as printed
    QString MemoText;   // the guest's remark as stored
    // The printed value of a stay column ("" when the stay has no row).
    QString Value(const QString &column) const;
    void ApplyPaperMethod() override;
    // Lays the bands out over the width of the current page.
    void BuildBands();

private:
    std::map<QString, QString> m_values;
};

// Builds the notice of the stay and shows it in the preview; returns when the preview is closed.
void PreviewZhuSuTongZhiDan(QWidget *owner, const TRoomOption &stay);
