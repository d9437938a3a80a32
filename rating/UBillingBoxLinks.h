#pragma once
// What the call-accounting windows of the direct-dial edition ask of the billing boxes, which live on the
// capture side above this folder: the capture side fills the links when it is installed
// (InstallCaptureChain), and the windows call them (core/UqvLink.h) only with the billing boxes of the
// direct-dial edition (roBillingBox), whose menu items the other editions hide:
//
//     // the restricted-prefix list's close (TfrmXianBoJuHao), after its pending edit is posted:
//     BillingBoxLinks().WriteRestrictedPrefixes();   // raises on failure
// Each write link stops the billing-box thread, writes to every (box, card) pair with a progress window
// and starts the thread again, also after a failure; it returns the pairs written.
//
// The business-hall monitor ("营业厅监视") takes the boxes' line states through its line source
// (SetYytLineSourceFactory, rating/UYytMonitor.h), which the capture side installs as well.
#include "core/UqvLink.h"

#include <QDateTime>
#include <QString>
#include <vector>

// One business-hall line as its billing box reports it.
struct TqvBoxLineState {
    int Box = 0;  // jxhao
    int Card = 0; // kahao
    int Line = 0; // lnum
    QString PhoneNum;
    bool Busy = false;
    QString Number;  // dialled so far (busy only)
    QDateTime Start; // of the running call; invalid: not known yet
    qint64 ElapsedSeconds = 0;
};

struct TqvBillingBoxLinks {
    // TeShuHaoMa to every box (the restricted-prefix list "本地限拨局向").
    TqvLink<int()> WriteRestrictedPrefixes{"WriteRestrictedPrefixes"};
    // bohaocanshu to every box (the dialling parameters "计费卡拨号参数").
    TqvLink<int()> WriteDialParams{"WriteDialParams"};
    // The server's time to every box ("校准下位机时间").
    TqvLink<int()> CalibrateClock{"CalibrateClock"};

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

TqvBillingBoxLinks &BillingBoxLinks();
