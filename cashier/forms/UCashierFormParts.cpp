/*
 * Supplies cashier windows with a stay query that dresses its fields on opening, and with the
 * wiring of the style lists' button panel. The buttons are found by object name, so a form must
 * use the names listed here.
 */
#include "cashier/forms/UCashierFormParts.h"

#include "cashier/forms/UqvCashierHelp.h"
#include "core/UDataModule.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "platform/db/UADODataSet.h"

#include <QWidget>

std::unique_ptr<TADOQuery> NewStayListQuery()
{
    auto query = hotelstay::NewQuery();
    // Runs at each open, so a window that assigns its own AfterOpen loses the captions and widths.
    query->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] {
            SetStayFieldCaptions(ds);
            SetStayFieldWidths(ds);
        });
    };
    return query;
}

void BindStyleListButtons(QWidget *form, TDataSet *list, const TStyleListCommands &commands)
{
    const QString help = commands.HelpTopic;
    // The lambdas hold copies of commands, so the caller's struct may be a temporary. Add, Delete,
    // Apply, Cancel and Move must all be set, since calling an empty std::function throws.
    BindButtons(form, {
                          {"btnAdd", "", "", [commands](QWidget *) { commands.Add(); }},
                          {"btnDelete", "", "", [commands](QWidget *) { commands.Delete(); }},
                          {"btnApply", "", "", [commands](QWidget *) { commands.Apply(); }},
                          {"btnCancel", "", "", [commands](QWidget *) { commands.Cancel(); }},
                          {"btnClose", "", "", [form](QWidget *) { form->close(); }},
                          {"btnHelp", "", "", [help](QWidget *) { ShowCashierHelp(help); }},
                          {"btnMoveRecordPrior", "", "", [commands](QWidget *) { commands.Move(true); }},
                          {"btnMoveRecordNext", "", "", [commands](QWidget *) { commands.Move(false); }},
                      });
    // Gives null for a button the form does not have.
    const auto button = [form](const char *name) { return form->findChild<QWidget *>(QLatin1String(name)); };
    KeepGridButtons(form, list,
                    {.Add = button("btnAdd"),
                     .Delete = button("btnDelete"),
                     .Up = button("btnMoveRecordPrior"),
                     .Down = button("btnMoveRecordNext"),
                     .Apply = button("btnApply"),
                     .Cancel = button("btnCancel")});
}
