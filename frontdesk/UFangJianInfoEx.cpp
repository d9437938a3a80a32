/*
 * Adds one tick flag to the room record and keeps it in step with the base: copying carries the
 * tick along, clearing resets it.
 */
#include "frontdesk/UFangJianInfoEx.h"

TFangJianInfoEx::TFangJianInfoEx()
{
    // The qualified name binds the call to this class, with no virtual dispatch.
    TFangJianInfoEx::Clear();
}

TFangJianInfoEx::TFangJianInfoEx(const TFangJianInfoEx &source) : TFangJianInfo(source), bSelected(source.bSelected) {}

TFangJianInfoEx &TFangJianInfoEx::operator=(const TFangJianInfoEx &source)
{
    if (this != &source) {
        TFangJianInfo::operator=(source);
        bSelected = source.bSelected;
    }
    return *this;
}

TFangJianInfoEx::~TFangJianInfoEx() = default;

void TFangJianInfoEx::Clear()
{
    TFangJianInfo::Clear();
    bSelected = false;
}

bool TFangJianInfoEx::LoadFromDataSet(TDataSet *dataSet)
{
    // The base clears through the virtual Clear, which drops the tick too.
    return TFangJianInfo::LoadFromDataSet(dataSet);
}
