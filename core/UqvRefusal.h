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
//
// A row of a settings grid is refused by its field: the refusal names the field (FieldRefusal and its two
// common forms below) and says it with the field's caption as the operator reads it in the grid, in the one
// form of the data layer (FieldText: "\"部门名称\" 不能为空。"). The kit shows it at that cell of the grid's
// current row, focused, whichever way the row was stored (a button of the window, "增加", leaving the row):
//
//     void CheckRowBeforePost(TDataSet *ds)  // the data set's one before-post check
//     {
//         TField *dept = ds->FieldByName("Dept");
//         if (dept->AsString().trimmed().isEmpty())
//             throw EqvRefused(FieldEmptyRefusal(dept));            // "\"部门名称\" 不能为空。" at the cell
//         if (taken)
//             throw EqvRefused(FieldTakenRefusal(phone, number)); // "\"电话号码\" 8001 已经存在。"
//     }
#include "platform/Exception.h"

#include <QString>
#include <utility>

class TField;

struct [[nodiscard]] TqvRefusal {
    QString Control; // object name of the control in the window (of the field, for a grid's row); empty: none
    QString Text;    // what the operator reads; empty: nothing refused

    bool IsRefused() const { return !Text.isEmpty(); }
};

// A refusal raised: the message is the refusal's text, its subject the control (or field) it names.
class EqvRefused : public Exception {
public:
    explicit EqvRefused(TqvRefusal refusal) : Exception(refusal.Text), m_refusal(std::move(refusal)) {}

    const TqvRefusal &Refusal() const noexcept { return m_refusal; }
    QString Subject() const override { return m_refusal.Control; }

private:
    TqvRefusal m_refusal;
};

// A refusal of the field of a data set's current row, saying `says` of it: "\"<caption>\" <says>。" with
// the field's caption (TField::Caption: the title of its grid column as shown, else its label) and a context
// before it when given ("时间段优惠的"). `unnamed` is the caption of a field that neither a grid nor a label
// names (a data set opened without its captions); without one such a field reads by its name.
TqvRefusal FieldRefusal(const TField *field, const QString &says, const QString &context = QString(),
                        const QString &unnamed = QString());
// "\"<caption>\" 不能为空。" (`says` replaces "不能为空" where a row's own words differ, as "不能为空值").
TqvRefusal FieldEmptyRefusal(const TField *field, const QString &says = QString(), const QString &unnamed = QString());
// "\"<caption>\" <value> 已经存在。"
TqvRefusal FieldTakenRefusal(const TField *field, const QString &value, const QString &unnamed = QString());

// Raises EqvRefused when the check refused.
inline void RaiseIfRefused(const TqvRefusal &refusal)
{
    if (refusal.IsRefused())
        throw EqvRefused(refusal);
}
