#pragma once
// The guest file "旅客资料" of one stay, in house ("在住旅客资料 ") or checked out ("结帐旅客资料 "): the
// guest's photo, identity and travel data, the registration and settlement data and the guest's remark,
// one A4 page. The stay's row and photo are read when the report is built.
#include "reports/UqvReport.h"

#include <map>

class QWidget;

class TPLvKeInfo : public TqvReport {
public:
    // kind 0 reads the in-house stay (RuZhuDengJi), any other kind the checked-out one
    // (LvKeJieZhangJiLu); a failing statement raises its message. A djlsh without a row gives a page
    // with empty fields.
    TPLvKeInfo(QWidget *owner, int djlsh, int kind);
    ~TPLvKeInfo() override;

    int djlsh;
    int Kind;
    QString TitleText;    // "在住旅客资料 " or "结帐旅客资料 "
    QString OperatorText; // after "制表:"
    QString MemoText;     // the remark as stored
    QImage Photo;         // the stored photo, or a white picture of the photo box's size

    // The printed value of a stay column ("" when the stay has no row).
    QString Value(const QString &column) const;
    void ApplyPaperMethod() override;
    // Lays the bands out over the width of the current page.
    void BuildBands();

private:
    std::map<QString, QString> m_values;
};

// Builds the guest file and shows it in the preview; returns when the preview is closed.
void PreviewLvKeInfo(QWidget *owner, int djlsh, int kind);
