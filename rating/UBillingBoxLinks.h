#pragma once
// What the call-accounting windows of the direct-dial edition ask of the billing boxes, which live on the
// capture side above this folder: the capture side fills the links when it is installed; an empty link
// means no billing-box side in this program (the windows then write nothing to boxes).
//
//     // the restricted-prefix list's close (TfrmXianBoJuHao), after its pending edit is posted:
//     if (const auto &write = BillingBoxLinks().WriteRestrictedPrefixes) write();   // raises on failure
// Each write link stops the billing-box thread, writes to every (box, card) pair with a progress window
// and starts the thread again, also after a failure; it returns the pairs written.
//
// The business-hall monitor ("营业厅监视") takes its line states through the two monitor links:
//     BillingBoxLinks().StartLineMonitor([this](const TqvBoxLineState &s) { UpdateLine(s); });
//     ...                                      // every state arrives on the main thread
//     BillingBoxLinks().StopLineMonitor();     // on every close: the boxes are polled for records again
// A state names its line by (box, card, line) and the phone's number, the key of the monitor's rows.
#include <QDateTime>
#include <QString>
#include <functional>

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
    std::function<int()> WriteRestrictedPrefixes;
    // bohaocanshu to every box (the dialling parameters "计费卡拨号参数").
    std::function<int()> WriteDialParams;
    // The server's time to every box ("校准下位机时间").
    std::function<int()> CalibrateClock;
    // The capture threads stopped and the box thread watching the business hall's lines; each state to
    // `update` on the main thread. A second start only replaces `update`.
    std::function<void(std::function<void(const TqvBoxLineState &)> update)> StartLineMonitor;
    // No more states; the box thread polls for records again. Does nothing when the monitor is not running.
    std::function<void()> StopLineMonitor;
};

TqvBillingBoxLinks &BillingBoxLinks();
