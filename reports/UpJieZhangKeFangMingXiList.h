#pragma once
// The checked-out room list "已结帐客房明细表": the checked-out stays a query option selects (its condition
// over LvKeJieZhangJiLu under the alias jz), grouped by room, each room with its stays in serial order and
// the room's count and settled total under the same condition. The option's condition text heads the
// first page. Paper title "结帐客房明细表".
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TPJieZhangKeFangMingXiList : public TqvReport {
public:
    // Copies the option; a failing statement raises its message.
    TPJieZhangKeFangMingXiList(QWidget *owner, const TSQLOption &option);
    ~TPJieZhangKeFangMingXiList() override;

    TSQLOption Option;
    QDateTime PrintTime; // "打印时间", fixed when the list is built
    void ApplyPaperMethod() override;
};
