#pragma once
// The main window's status bar is the front desk's hotel status bar (TqvStatusBarMainMgr).
#include "frontdesk/forms/UQvHotelStatusBarMgr.h"

class TMainStatusBarMgr : public TqvStatusBarMainMgr {
public:
    using TqvStatusBarMainMgr::TqvStatusBarMainMgr;
};
