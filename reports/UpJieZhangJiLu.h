#pragma once
// The guest check-out bill ("旅客结帐单") of one checked-out stay: the stay's identity and dates, the room
// price, every charge total, the deposit, the amount settled and still to pay (an account grid of twelve
// rows), the guest's remark, and the stay's consumption items with their sum. It reads only what the
// check-out stored in LvKeJieZhangJiLu and QiTaShouFei; nothing is recomputed. Paper title "旅客结帐记录".
//
// The rows are copied when the bill is built: the bill does not change when the tables change afterwards.
#include "reports/UqvReport.h"

class QWidget;

class TpJieZhangJiLu : public TqvReport {
public:
    // Reads the stay and its consumption; a failing statement raises its message. A djlsh without a
    // checked-out record gives a bill with empty fields.
    TpJieZhangJiLu(int djlsh, QWidget *owner = nullptr);
    ~TpJieZhangJiLu() override;

    int djlsh;
    void ApplyPaperMethod() override;

    // The account grid as printed (caption, value) by row, left then right cell.
    const std::vector<std::array<QString, 4>> &GridRows() const { return m_grid; }

private:
    std::vector<std::array<QString, 4>> m_grid;
};

// Builds the bill of a stay and shows it in the preview; returns when the preview is closed.
void PreviewJieZhangJiLu(int djlsh, QWidget *owner = nullptr);
