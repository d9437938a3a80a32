/*
 * Wraps a few data set operations in null and closed checks, and reopens data sets to fetch fresh
 * rows while returning to the row that was current. Both refreshes take a bookmark before closing
 * and jump to it only if it is still valid after the reopen, so a row that has vanished leaves the
 * cursor where the open put it.
 */
#include "core/UDataSetHelpers.h"

#include "core/Uqvprompt.h"
#include "platform/Exception.h"

bool IsDataSetEmpty(TDataSet *dataSet)
{
    return !dataSet || !dataSet->Active() || dataSet->IsEmpty();
}

TDataSet *DataSetOf(TDataSource *source)
{
    return source ? source->DataSet() : nullptr;
}

void CloseDataSource(TDataSource *source)
{
    if (TDataSet *ds = DataSetOf(source); ds && ds->Active())
        ds->Close();
}

void SaveBookmark(TDataSet *dataSet, TBookmark *bookmark)
{
    if (!dataSet || !dataSet->Active())
        return;
    // Tested after the state check, so a closed data set returns quietly even with a null holder.
    if (!bookmark)
        throw Exception(QStringLiteral("pBookmark can not be null."));
    *bookmark = dataSet->GetBookmark();
}

void RestoreBookmark(TDataSet *dataSet, const TBookmark *bookmark)
{
    if (!dataSet || !dataSet->Active() || !bookmark || bookmark->IsEmpty())
        return;
    if (dataSet->BookmarkValid(*bookmark))
        dataSet->GotoBookmark(*bookmark);
}

void RefreshDataSource(TDataSource *source, bool processMessages)
{
    TDataSet *ds = DataSetOf(source);
    if (!ds || !ds->Active())
        return;
    const TBookmark mark = ds->GetBookmark();
    // Unsaved changes of a row in edit or insert state are discarded, not posted.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    source->SetEnabled(false);
    try {
        ds->Close();
        ds->Open();
    } catch (...) {
        // The source is enabled again before the failure travels on, or the controls bound to it
        // would stay cut off.
        source->SetEnabled(true);
        throw;
    }
    source->SetEnabled(true);
    if (processMessages)
        QvProcessMessages();
    ds->DisableControls();
    try {
        if (ds->BookmarkValid(mark))
            ds->GotoBookmark(mark);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void RefreshDataSet(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        dataSet->Cancel();
    const TBookmark mark = dataSet->GetBookmark();
    dataSet->Close();
    try {
        dataSet->Open();
    } catch (...) {
        if (dataSet->Active() && dataSet->BookmarkValid(mark))
            dataSet->GotoBookmark(mark);
        throw;
    }
    if (dataSet->BookmarkValid(mark))
        dataSet->GotoBookmark(mark);
}
