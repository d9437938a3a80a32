// The link registries: the composition root fills every slot of every registry in each edition, and a slot
// called while empty fails loudly with its name instead of doing nothing.
#include "app/UqvStartup.h"
#include "app/UqvSubsystems.h"
#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "core/UqvJfThreadControl.h"
#include "core/UqvLink.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvvexoappmgr.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "rating/UBillingBoxLinks.h"
#include "rating/UHdReportLinks.h"
#include "tests/support/VexoTestSupport.h"
#include "warehouse/UWareReportLinks.h"
#include "warehouse/forms/UWarePickers.h"

#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Every slot has the same size whatever its function, so a registry whose size is its listed slots (and its
// menu table) lists every member it has.
static_assert(sizeof(TqvLink<void()>) == sizeof(TqvLink<QWidget *(QWidget *, bool, const QString &)>));
constexpr size_t kSlotSize = sizeof(TqvLink<void()>);

struct Registry {
    const char *name;
    std::vector<const TqvLinkSlot *> members;
    size_t size;  // sizeof the registry
    size_t other; // its members that are not slots
};

std::vector<Registry> Registries()
{
    return {
        {"SubsystemLinks", SubsystemLinks().Slots(), sizeof(TqvSubsystemLinks),
         sizeof(TqvSubsystemLinks::MenuCommands)},
        {"HotelWindowLinks", HotelWindowLinks().Slots(), sizeof(THotelWindowLinks), 0},
        {"FrontDeskOpeners", FrontDeskOpeners().Slots(), sizeof(TFrontDeskOpeners), 0},
        {"HdReportLinks", HdReportLinks().Slots(), sizeof(THdReportLinks), 0},
        {"BillingBoxLinks", BillingBoxLinks().Slots(), sizeof(TqvBillingBoxLinks), 0},
        {"WareReportLinks", WareReportLinks().Slots(), sizeof(TWareReportLinks), 0},
        {"WarePickers", WarePickers().Slots(), sizeof(TWarePickers), 0},
    };
}

void ClearLinks()
{
    SubsystemLinks() = TqvSubsystemLinks();
    HotelWindowLinks() = THotelWindowLinks();
    FrontDeskOpeners() = TFrontDeskOpeners();
    HdReportLinks() = THdReportLinks();
    BillingBoxLinks() = TqvBillingBoxLinks();
    WareReportLinks() = TWareReportLinks();
    WarePickers() = TWarePickers();
    SetSelectWare(nullptr);
    SetJfThreadControl(nullptr);
}

class LinkRegistries : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { ClearLinks(); }
    void TearDown() override { ClearLinks(); }
    vexotest::TempFolders folders;
};

} // namespace

TEST_P(LinkRegistries, TheCompositionRootFillsEverySlot)
{
    TqvVEXOAppMgr app;
    SetEditionFromArguments(app, QStringList{QString::fromLatin1(GetParam())});
    // Nothing is filled before.
    for (const Registry &r : Registries())
        for (const TqvLinkSlot *slot : r.members)
            ASSERT_FALSE(slot->Filled()) << r.name << "." << slot->Name();

    InstallSubsystemLinks();
    QStringList empty;
    for (const Registry &r : Registries()) {
        EXPECT_EQ(r.size, r.members.size() * kSlotSize + r.other) << r.name << " has a member its Slots() leaves out";
        for (const TqvLinkSlot *slot : r.members)
            if (!slot->Filled())
                empty << QStringLiteral("%1.%2").arg(QLatin1String(r.name), QLatin1String(slot->Name()));
    }
    EXPECT_TRUE(empty.isEmpty()) << empty.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, LinkRegistries, ::testing::Values("TOLQ", "RUVO"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "RUVO" ? std::string("CallBilling")
                                                                      : std::string("GuestRoom");
                         });

// An empty slot is a programming error: its call throws with the slot's name (which the window kit's guard
// shows) and fails the running test even where a guard has caught it. A filled one passes its arguments and
// result; a registry copied or assigned keeps its names.
TEST(LinkSlot, AnEmptySlotFailsLoudlyAndNamesItself)
{
    TqvLink<int(int)> twice{"Twice"};
    EXPECT_FALSE(twice);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        try {
            twice(3);
            ADD_FAILURE() << "an empty slot was called without a failure";
        } catch (const EqvLinkNotFilled &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("程序内部错误：Twice 没有安装。"));
        }
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("Twice"), std::string::npos)
        << failures.GetTestPartResult(0).message();

    twice = [](int n) { return 2 * n; };
    EXPECT_TRUE(twice);
    EXPECT_EQ(twice(21), 42);
    twice = nullptr;
    EXPECT_FALSE(twice.Filled());

    THotelWindowLinks links;
    links.EditStayMemo = [](QWidget *, TRoomOption &) {};
    const THotelWindowLinks copy = links;
    EXPECT_TRUE(copy.EditStayMemo);
    EXPECT_STREQ(copy.EditStayMemo.Name(), "EditStayMemo");
    links = THotelWindowLinks();
    EXPECT_FALSE(links.EditStayMemo);
    EXPECT_STREQ(links.EditStayMemo.Name(), "EditStayMemo");

    // The menu table's commands: one that no subsystem put in fails the same way.
    TqvSubsystemLinks subsystems;
    ::testing::TestPartResultArray menuFailures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &menuFailures);
        EXPECT_THROW(subsystems.RunMenuCommand(QStringLiteral("NYueTongJiManage"), nullptr), EqvLinkNotFilled);
    }
    EXPECT_EQ(menuFailures.size(), 1);
    int opened = 0;
    subsystems.MenuCommands.insert(QStringLiteral("NYueTongJiManage"), [&](QWidget *) { ++opened; });
    subsystems.RunMenuCommand(QStringLiteral("NYueTongJiManage"), nullptr);
    EXPECT_EQ(opened, 1);
}
