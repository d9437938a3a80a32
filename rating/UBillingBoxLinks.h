#pragma once
// What the call-accounting windows of the direct-dial edition ask of the billing boxes, which live on the
// capture side above this folder: the capture side fills the links when it is installed; an empty link
// means no billing-box side in this program (the windows then write nothing to boxes).
//
//     // the restricted-prefix list's close (TfrmXianBoJuHao), after its pending edit is posted:
//     if (const auto &write = BillingBoxLinks().WriteRestrictedPrefixes) write();   // raises on failure
// Each link stops the billing-box thread, writes to every (box, card) pair with a progress window and
// starts the thread again, also after a failure; it returns the pairs written.
#include <functional>

struct TqvBillingBoxLinks {
    // TeShuHaoMa to every box (the restricted-prefix list "本地限拨局向").
    std::function<int()> WriteRestrictedPrefixes;
    // bohaocanshu to every box (the dialling parameters "计费卡拨号参数").
    std::function<int()> WriteDialParams;
    // The server's time to every box ("校准下位机时间").
    std::function<int()> CalibrateClock;
};

TqvBillingBoxLinks &BillingBoxLinks();
