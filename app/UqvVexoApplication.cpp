/*
 * Supplies the application object and connects the toolkit-level services of the program to its
 * core. Exceptions thrown while an event is delivered end in a message box here, so the message
 * loop goes on. WireApplicationServices hands the interface library callbacks for the clock, value
 * tables, pick lists and locale storage, which look up dmConnect, g_SqlFunc or g_App when called.
 * RunVexo runs that wiring once the application object exists and before the workstation starts,
 * so the callbacks have to cope with there being no database connection yet.
 */
#include "app/UqvVexoApplication.h"

#include "core/ULoginUser.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvClock.h"
#include "platform/UqvRegistry.h"
#include "ui/Ufrmtraypopupwindow.h"
#include "ui/UqvWindowPlacement.h"
#include "ui/Uqvdatetimepicker.h"
#include "ui/Uqvfonts.h"
#include "ui/Uqvreinitvclres.h"
#include "ui/Uqvtoolbarmgr.h"
#include "ui/html/UqvHtmlResources.h"
#include "ui/html/UqvPickerSources.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <exception>
#include <stdexcept>

TqvVexoApplication::TqvVexoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Closing or hiding the last window, such as the login before the main window shows, must not
    // end the message loop; quitting has to be requested explicitly.
    setQuitOnLastWindowClosed(false);
}

TqvVexoApplication::~TqvVexoApplication() = default;

// Qt does not support exceptions passing through its event loop, so both kinds are stopped here.
// After a throw the result is false, and without g_App the exception is dropped without a message.
bool TqvVexoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (g_App)
            g_App->ShowExceptionBox(receiver, e);
    } catch (...) {
        if (g_App)
            g_App->ShowExceptionBox(receiver, std::runtime_error("Unknown exception."));
    }
    return false;
}

namespace {

class TqvRegistryLocaleStore : public TqvLocaleStore {
public:
    QString Read(const QString &exePath) override
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(QString::fromUtf16(QV_LOCALES_KEY)))
            return QString();
        // A missing key and a missing value both give an empty string, so callers cannot tell them
        // apart.
        return reg.ValueExists(exePath) ? reg.ReadString(exePath) : QString();
    }
    void Write(const QString &exePath, const QString &abbr) override
    {
        TRegistry reg(HKEY_CURRENT_USER);
        if (reg.OpenKey(QString::fromUtf16(QV_LOCALES_KEY), true))
            reg.WriteString(exePath, abbr);
    }
};

QDateTime ServerClock()
{
    return dmConnect ? dmConnect->GetServerTime() : qvclock::Now();
}

// Reads the whole result into memory, so the table outlives the query. Columns and row cells both
// follow the order of Fields(), so cell i belongs to column i, hidden fields included. Without a
// connection the table has neither columns nor rows.
TqvValueTable LoadValueTable(const QString &sql)
{
    TqvValueTable table;
    if (!dmConnect)
        return table;
    TADOQuery query(dmConnect->ADOConnection.get());
    query.SQL.SetText(sql);
    query.FetchBlockSize = 0;
    query.Open();
    for (const auto &field : query.Fields())
        table.Columns.append({field->FieldName(), field->DisplayLabel(), field->Visible(), {}});
    for (query.First(); !query.Eof(); query.Next()) {
        QVariantList row;
        for (const auto &field : query.Fields())
            row.append(field->AsVariant());
        table.Rows.append(row);
    }
    query.Close();
    return table;
}

// The pick lists of the batch setter that this build can fill.
class TqvProgramFieldValueLists : public TqvFieldValueLists {
public:
    QStringList TaxKinds() const override
    {
        QStringList list;
        FillTaxKinds(list);
        return list;
    }
    QStringList TariffCodes() const override
    {
        QStringList list;
        if (dmConnect && g_SqlFunc && dmConnect->TableExists(QStringLiteral("FeiLvDaiMa")))
            g_SqlFunc->QueryStrings(QStringLiteral(" select strDaiMa from FeiLvDaiMa order by strDaiMa "),
                                    QStringLiteral("strDaiMa"), list);
        return list;
    }
    QStringList Departments() const override
    {
        QStringList list;
        if (dmConnect)
            FillDepartmentNames(list);
        return list;
    }
};

} // namespace

QLocale InterfaceSystemLocale(const QLocale &system)
{
    // A process started without a language setting reports the C locale, which would otherwise
    // name no real interface language.
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    return system;
}

void InstallToolkitTranslations()
{
    // The translator is a child of the application object; QPointer turns null if it is destroyed
    // there, so a later call cannot delete it twice.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    // The previous translator is already gone by now, so for another language Qt falls back to its
    // built-in texts.
    if (GetInterfaceLanguageId() != 2052)
        return;
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
        installed = qtTexts;
    } else {
        delete qtTexts;
    }
}

std::shared_ptr<TqvLocaleStore> NewRegistryLocaleStore()
{
    return std::make_shared<TqvRegistryLocaleStore>();
}

void WireApplicationServices()
{
    InstallFontSubstitutes();
    InstallDateFieldSectionClicks();
    InstallWindowPlacement();
    SetLocaleStore(NewRegistryLocaleStore());
    SetSystemLocaleFunc([] { return InterfaceSystemLocale(QLocale::system()); });
    // The language has to be settled before the next call, which picks Qt's translation by
    // GetInterfaceLanguageId().
    InitInterfaceLanguage();
    InstallToolkitTranslations();
    SetToolBarRunOptQuery([](int option) { return g_App && g_App->HasRunOpt(option); });
    qvhtml::SetProgramStrings([](int id) { return LoadResText(id); });
    SetTrayPopupClock(&ServerClock);
    qvpickers::SetServerTimeSource(&ServerClock);
    qvpickers::SetValueTableLoader(&LoadValueTable);
    qvpickers::SetFieldValueLists(std::make_shared<TqvProgramFieldValueLists>());
    SetTraceOperatorProvider([] { return dmConnect ? CurrentOperatorName() : QString(); });
}
