#pragma once
// A room with a tick: the element of the tickable room lists (batch room assignment, the rooms of a
// reservation). A freshly loaded room is never ticked.
#include "hotel/UFangJianInfo.h"

class TFangJianInfoEx : public TFangJianInfo {
public:
    TFangJianInfoEx();
    TFangJianInfoEx(const TFangJianInfoEx &source);
    TFangJianInfoEx &operator=(const TFangJianInfoEx &source);
    ~TFangJianInfoEx() override;

    bool bSelected = false; // ticked in the list

    void Clear() override;
    bool LoadFromDataSet(TDataSet *dataSet) override;
};
