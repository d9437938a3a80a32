#pragma once
// A refusal: what a check or an operation will not do, as the text the operator reads and the control of the
// window it belongs to (by object name). The program has this one shape for it:
//  - a check returns a TqvRefusal; IsRefused() is its one truth test (true: something was refused);
//  - an operation that finds a refusal while it works (inside its transaction, where another desk may have
//    changed things meanwhile) raises EqvRefused carrying it (RaiseIfRefused for a check's result);
//  - the window kit's guard (RunGuarded, core/UqvGuarded.h, and every action of the kit) shows an EqvRefused
//    as the program's balloon at its control in the window of the action; a window shows a returned refusal
//    with ShowRefusal (core/UqvGuarded.h).
//
//     TqvRefusal CheckHouseName(const QString &name)
//     {
//         if (name.trimmed().isEmpty())
//             return {"EditHouseName", "仓库名称不能为空. "};
//         return {}; // nothing refused
//     }
//     void SaveHouse(const TWareHouse &house)
//     {
//         RaiseIfRefused(CheckHouseName(house.HouseName)); // EqvRefused when refused
//         QvTransaction([&] { … if (taken) throw EqvRefused({"EditHouseName", "仓库名称已经存在."}); … });
//     }
//     // in a window:
//     if (const TqvRefusal r = CheckHouseName(name); r.IsRefused())
//         return ShowRefusal(this, r); // the balloon at EditHouseName
//     SaveHouse(house);                // under the kit's guard: a refusal becomes the balloon at its control
#include "platform/Exception.h"

#include <QString>
#include <utility>

struct [[nodiscard]] TqvRefusal {
    QString Control; // object name of the control in the window (of the field, for a grid's row); empty: none
    QString Text;    // what the operator reads; empty: nothing refused

    bool IsRefused() const { return !Text.isEmpty(); }
};

// A refusal raised: the message is the refusal's text.
class EqvRefused : public Exception {
public:
    explicit EqvRefused(TqvRefusal refusal) : Exception(refusal.Text), m_refusal(std::move(refusal)) {}

    const TqvRefusal &Refusal() const noexcept { return m_refusal; }

private:
    TqvRefusal m_refusal;
};

// Raises EqvRefused when the check refused.
inline void RaiseIfRefused(const TqvRefusal &refusal)
{
    if (refusal.IsRefused())
        throw EqvRefused(refusal);
}
