#pragma once
// Helpers for any data set or data source of the program: emptiness, bookmarks and refreshes that keep the
// current row. Null and closed data sets are left alone.
#include "platform/db/UDataSet.h"

bool IsDataSetEmpty(TDataSet *dataSet);
TDataSet *DataSetOf(TDataSource *source);
void CloseDataSource(TDataSource *source);
// Raises "pBookmark can not be null." without a holder.
void SaveBookmark(TDataSet *dataSet, TBookmark *bookmark);
void RestoreBookmark(TDataSet *dataSet, const TBookmark *bookmark);
void RefreshDataSource(TDataSource *source, bool processMessages);
void RefreshDataSet(TDataSet *dataSet);
