#include "cashier/forms/UCashierFormParts.h"

#include "core/UDataModule.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "platform/db/UADODataSet.h"

std::unique_ptr<TADOQuery> NewStayListQuery()
{
    auto query = hotelstay::NewQuery();
    query->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] {
            SetStayFieldCaptions(ds);
            SetStayFieldWidths(ds);
        });
    };
    return query;
}
