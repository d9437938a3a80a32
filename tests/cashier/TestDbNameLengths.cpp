// A name typed into a settings grid is stored as far as its column holds, on SQLite and PostgreSQL alike:
// 300 characters typed with the keyboard into the 结帐方式 cell of the settlement styles and into the name cell
// of the suppliers, the cell stops taking them at the column's length and exactly that many are stored.
#include "tests/cashier/CashierStayFixture.h"
#include "tests/support/WindowControls.h"

#include "cashier/forms/UfrmJzStyleSet.h"
#include "ui/UDBGridEh.h"
#include "warehouse/forms/UfrmVenderSetup.h"

#include <QLineEdit>

namespace {

// 300 characters as a clerk might paste a long name: a company name repeated.
QString ThreeHundredCharacters()
{
    const QString part = QStringLiteral("北京东方国际旅行社有限公司上海分公司会议接待处"); // 23
    QString text;
    while (text.size() < 300)
        text += part;
    return text.left(300);
}

} // namespace

class NameLengths : public CashierStayTest {};

TEST_P(NameLengths, ThreeHundredCharactersTypedIntoANameCellStoreWhatTheColumnHolds)
{
    struct Window {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
        const char *add;    // the button that begins a row (its first editable cell takes the keys)
        const char *store;  // the button that stores the row being typed
        const char *stored; // the name stored last
        int holds;          // the characters the column holds (the SQLite script's varchar)
    };
    const Window windows[] = {
        {"settlement styles", [] { return std::make_unique<TfrmJzStyleSet>(nullptr); }, "btnAdd", "btnApply",
         "select JzStyle as v from JzStyle where Id = (select max(Id) from JzStyle)", 50},
        {"suppliers", [] { return std::make_unique<TfrmVenderSetup>(nullptr); }, "tbnNew", "tbnNew",
         "select VenderName as v from Vender where VenderId = (select max(VenderId) from Vender)", 100},
    };
    const QString typed = ThreeHundredCharacters();
    for (const Window &window : windows) {
        SCOPED_TRACE(window.what);
        std::unique_ptr<QWidget> f = window.make();
        f->resize(900, 520);
        f->show();
        QApplication::setActiveWindow(f.get());
        vexotest::MouseClick(f, window.add);
        ASSERT_EQ(vexotest::GridRows(f, "DBGridEh1")->State(), dsInsert);
        vexotest::TypeKeys(typed);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << "no cell editor took the keys";
        EXPECT_EQ(cell->text(), typed.left(window.holds)) << "the cell stops taking characters";
        Grab(*f, QStringLiteral("name-length-") + QString::fromLatin1(window.add));
        vexotest::MouseClick(f, window.store);
        EXPECT_TRUE(Prompt().errors.empty());
        QStringList stored;
        g_SqlFunc->QueryStrings(QString::fromUtf8(window.stored), QStringLiteral("v"), stored);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().size(), window.holds);
        EXPECT_EQ(stored.first(), typed.left(window.holds));
        vexotest::GridRows(f, "DBGridEh1")->Cancel();
    }
}

VEXO_HOTEL_DB_SUITE(NameLengths);
