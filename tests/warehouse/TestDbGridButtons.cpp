// The commands of the goods catalogue follow its items: browsing, with a new item, with an item edited and
// in a category without items; while an item is pending the categories wait. Driven through the window's
// object names, on SQLite and PostgreSQL; pictures browsing and editing under $VEXO_GRAB_DIR.
#include "tests/support/EnabledStates.h"
#include "tests/warehouse/WareWindowFixture.h"

#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <functional>

namespace {

class WareGridButtons : public WareWindowTest {};

TEST_P(WareGridButtons, CatalogueCommandsFollowTheItems)
{
    Exec("insert into xfKindSet (kindId, WareKind) values (90, '空类')");
    TfrmWareSetup f(nullptr);
    f.resize(900, 520);
    f.show();
    TDataSet *items = f.findChild<TDBGridEh *>(QStringLiteral("DBGridEhXfDetail"))->DataSet();
    TDataSet *kinds = f.findChild<TDBGridEh *>(QStringLiteral("DBGridEhXfKind"))->DataSet();
    const auto names = {"tbnNewXfDetail", "tbnDelXfDetail",  "tbnApplyDetail", "tbnCancelDetail",
                        "tbnNewKind",     "tbnModifyXfKind", "tbnDelKind",     "DBGridEhXfKind"};
    const std::string browse = "tbnNewXfDetail tbnDelXfDetail -tbnApplyDetail -tbnCancelDetail tbnNewKind "
                               "tbnModifyXfKind tbnDelKind DBGridEhXfKind";
    // "新增" stays while an item is typed: it stores that item before it begins the next.
    const std::string editing = "tbnNewXfDetail -tbnDelXfDetail tbnApplyDetail tbnCancelDetail -tbnNewKind "
                                "-tbnModifyXfKind -tbnDelKind -DBGridEhXfKind";
    struct TStep {
        const char *what;
        std::function<void()> act;
        std::string expected;
    };
    const std::vector<TStep> steps = {
        {"browse!", {}, browse},
        {"new item", [&] { Command(&f, "tbnNewXfDetail"); }, editing},
        {"new item cancelled", [&] { Command(&f, "tbnCancelDetail"); }, browse},
        {"item edited edit!", [&] { items->Edit(); }, editing},
        {"edit cancelled", [&] { Command(&f, "tbnCancelDetail"); }, browse},
        {"category without items", [&] { ASSERT_TRUE(kinds->Locate("kindId", 90)); }, browse},
        {"its first item", [&] { Command(&f, "tbnNewXfDetail"); }, editing},
        {"cancelled", [&] { Command(&f, "tbnCancelDetail"); }, browse},
    };
    for (const TStep &step : steps) {
        if (step.act)
            step.act();
        EXPECT_EQ(EnabledStates(&f, names), step.expected) << step.what;
        const QString what = QString::fromLatin1(step.what);
        if (what.endsWith(QLatin1Char('!')))
            Grab(f, QStringLiteral("grid-waresetup-") + what.chopped(1).section(QLatin1Char(' '), -1));
    }
    EXPECT_EQ(items->RecordCount(), 0);
}

VEXO_WARE_DB_SUITE(WareGridButtons);

} // namespace
