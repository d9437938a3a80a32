#pragma once
// A stay database test of the report print-outs: each test starts with the papers kept in memory
// forgotten, so every report lays out on its default paper.
#include "reports/Uqvreportmgr.h"
#include "tests/hotel/StayDbFixture.h"

class ReportStayDbTest : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }
};
