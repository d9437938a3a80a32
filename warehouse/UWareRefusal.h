#pragma once
// What a goods record operation refuses: the text the operator reads and the control it belongs to (by
// object name, empty when the refusal is about no one control). A check returns a TWareRefusal, so a
// window can point a balloon at the control; an operation that finds the same refusal while it writes
// (inside its transaction, where another desk may have changed things meanwhile) raises EWareRefused.
//
//     if (const TWareRefusal r = CheckWareHouseInBill(bill, items)) { balloon(r.Control, r.Text); return; }
//     try { SaveWareHouseInBill(bill, items); } catch (const EWareRefused &e) { ... e.Refusal.Control ... }
#include "platform/Exception.h"

#include <QString>

struct TWareRefusal {
    QString Control;
    QString Text;
    explicit operator bool() const { return !Text.isEmpty(); }
};

class EWareRefused : public Exception {
public:
    explicit EWareRefused(const TWareRefusal &refusal) : Exception(refusal.Text), Refusal(refusal) {}
    TWareRefusal Refusal;
};

// Raises EWareRefused when the check refused.
inline void RaiseIfRefused(const TWareRefusal &refusal)
{
    if (refusal)
        throw EWareRefused(refusal);
}
