/*
 * Tests how the program picks its interface language and how a loaded language module then
 * replaces texts and resources. The fixture swaps three process-wide inputs: the store of choices,
 * the system locale and the VEXO_RESOURCES folder. A test prepares stored values or module files
 * first and then calls InitInterfaceLanguage, which acts on them; the outcome is read back through
 * GetCurrentLocale, GetResourceModule, the resource loaders and QCoreApplication::translate. An
 * installed module is shared by the whole process, so a test that installs one must have it freed
 * at the end, by TearDown or by hand.
 */
#include "platform/db/UDbCommon.h"
#include "ui/Uqvreinitvclres.h"

#include <QTemporaryDir>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The per-user store of a test: values by executable path, and what was written.
class FakeLocaleStore : public TqvLocaleStore {
public:
    // Keyed by the exact path string, so copies of the program in two folders have separate
    // entries.
    QHash<QString, QString> values;
    // Counts calls, not changes: storing the same value again still adds one, so an unchanged
    // count proves that nothing was written.
    int writes = 0;
    // A path without an entry gives a null string, so a missing choice and an empty one both
    // answer isEmpty() with true.
    QString Read(const QString &exePath) override { return values.value(exePath); }
    void Write(const QString &exePath, const QString &abbr) override
    {
        values.insert(exePath, abbr);
        ++writes;
    }
};

// Gives the test its own store, system locale and resource folder, and puts everything back afterwards.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<FakeLocaleStore>();
        SetLocaleStore(store);
        // Simplified Chinese is the default system for these tests; a test that needs another
        // calls SetSystem again before InitInterfaceLanguage.
        SetSystem(QLocale(QLocale::Chinese, QLocale::China));
        // The old value must be read before qputenv overwrites it. qgetenv gives an empty array
        // for an unset variable as well as for an empty one, so the flag keeps the two apart for
        // TearDown.
        m_oldResources = qgetenv("VEXO_RESOURCES");
        m_hadResources = qEnvironmentVariableIsSet("VEXO_RESOURCES");
        qputenv("VEXO_RESOURCES", m_resources.path().toUtf8());
        // QFile does not create missing folders, so without lang/ WriteModule could not open its
        // file.
        QDir(m_resources.path()).mkpath(QStringLiteral("lang"));
        FillLocales();
    }
    // Runs after the test body even if an assertion ended it early. A module left installed would
    // go on translating texts in the tests that follow.
    void TearDown() override
    {
        FreeResourceModule();
        SetLocaleStore(nullptr);
        SetSystemLocaleFunc(nullptr);
        if (m_hadResources)
            qputenv("VEXO_RESOURCES", m_oldResources);
        else
            qunsetenv("VEXO_RESOURCES");
    }
    // The lambda holds its own copy of the locale, so it stays valid after the argument is gone.
    void SetSystem(const QLocale &locale)
    {
        SetSystemLocaleFunc([locale] { return locale; });
    }
    // Writes a module file beside the "executable" (in the resource folder's lang/).
    void WriteModule(const QString &suffix, const QString &text)
    {
        // For an executable "demo.exe" and the suffix "ENU" the file is lang/demo.ENU;
        // completeBaseName drops only the part after the last dot.
        QFile f(m_resources.path() + QStringLiteral("/lang/") + QFileInfo(ExeFilePath()).completeBaseName() +
                QLatin1Char('.') + suffix);
        // A failed ASSERT leaves only this helper, not the calling test. On success the text is
        // flushed and the file closed when f goes out of scope, before the test loads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // The same object that SetLocaleStore received, kept under its concrete type so that tests can
    // reach values and writes.
    std::shared_ptr<FakeLocaleStore> store;

private:
    // Deletes the folder and the modules in it when the fixture object is destroyed, which is
    // after TearDown has freed the loaded module.
    QTemporaryDir m_resources;
    QByteArray m_oldResources;
    bool m_hadResources = false;
};

// Sections stand in brackets, and a real tab parts key from text. The doubled backslashes put the
// two characters \t or \n into the file, and the loader has to turn them into a tab or a line
// break: "Hotel\tfront desk" must not be split at its escape.
const char *const kModule = "# test module\n"
                            "[STRINGTABLE]\n"
                            "65001\tHotel\\tfront desk\n"
                            "[RCDATA]\n"
                            "QV_SOFT_README\tline one\\nline two\n"
                            "[TEXT]\n"
                            "系统启动运行.\tSystem started.\n";

} // namespace

// A default record is Simplified Chinese, and the global list holds English first and Chinese
// second; that order matters because the first entry is also the fallback choice.
TEST(InterfaceLanguage, LocaleRecordsAndTheList)
{
    TqvLocale locale;
    EXPECT_EQ(locale.Lcid, 2052u);
    EXPECT_EQ(locale.Abbr, QStringLiteral("CHS"));
    EXPECT_EQ(locale.Name, QStringLiteral("简体中文"));
    // Set cuts overlong input: six letters "ENUXYZ" become the four of "ENUX", and a name of 30
    // characters keeps 20.
    locale.Set(1033, QStringLiteral("ENUXYZ"), QString(30, QLatin1Char('n')));
    EXPECT_EQ(locale.Abbr, QStringLiteral("ENUX"));
    EXPECT_EQ(locale.Name.size(), 20);

    // The fixture's SetUp fills this global list too, so the count of two has to hold whether or
    // not it was filled before.
    FillLocales();
    ASSERT_EQ(g_Locales.Count(), 2);
    EXPECT_EQ(g_Locales.Items(0)->Lcid, 1033u);
    EXPECT_EQ(g_Locales.Key(0), QStringLiteral("English"));
    EXPECT_EQ(g_Locales.Items(1)->Abbr, QStringLiteral("CHS"));
    // Lookups by name and by abbreviation ignore case and give -1 for no match. Items(2), one past
    // the end, gives null, and filling the list selects no entry.
    EXPECT_EQ(g_Locales.IndexOf(QStringLiteral("english")), 0);
    EXPECT_EQ(g_Locales.Items(2), nullptr);
    EXPECT_EQ(g_Locales.ItemIndex, -1);
    EXPECT_EQ(FindLocaleByAbbr(QStringLiteral("chs")), 1);
    EXPECT_EQ(FindLocaleByAbbr(QStringLiteral("DEU")), -1);
}

TEST(InterfaceLanguage, SystemLanguageAbbreviations)
{
    const struct {
        QLocale locale;
        quint32 lcid;
        const char *abbr;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), 2052, "CHS"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 1028, "CHT"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1033, "ENU"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 2057, "ENG"},
        {QLocale(QLocale::German, QLocale::Germany), 1031, "DEU"},
        {QLocale(QLocale::German, QLocale::Austria), 1031, "DEU"}, // the language's first entry
        {QLocale::c(), 0, ""},
    };
    // The abbreviation is looked up from the expected identifier, not the computed one, so a wrong
    // LCID does not also spoil the second check. The C locale has no language: it gives 0, and 0
    // gives an empty abbreviation.
    for (const auto &c : cases) {
        EXPECT_EQ(LcidOfLocale(c.locale), c.lcid) << c.locale.name().toStdString();
        EXPECT_EQ(LangAbbrOfLcid(c.lcid), QString::fromLatin1(c.abbr));
    }
}

// A stored value beats the system: "chs" on an English system still gives 2052, and it is written
// back in the list's spelling "CHS". An unknown value such as "XYZ" leads to the first list entry,
// 1033, and not to the system's language, which is Chinese in that row.
TEST_F(LanguageTest, ChoiceFromTheStoredValueOrTheSystem)
{
    const QString exe = ExeFilePath();
    const struct {
        const char *stored; // null: no value
        QLocale system;
        quint32 chosen;
        const char *written;
    } cases[] = {
        {nullptr, QLocale(QLocale::Chinese, QLocale::China), 2052, "CHS"},
        {nullptr, QLocale(QLocale::English, QLocale::UnitedStates), 1033, "ENU"},
        {nullptr, QLocale(QLocale::German, QLocale::Germany), 1033, "ENU"}, // any other system: the first
        {"  ", QLocale(QLocale::Chinese, QLocale::China), 2052, "CHS"},     // blank counts as missing
        {"chs", QLocale(QLocale::English, QLocale::UnitedStates), 2052, "CHS"},
        {"ENU", QLocale(QLocale::Chinese, QLocale::China), 1033, "ENU"},
        {"XYZ", QLocale(QLocale::Chinese, QLocale::China), 1033, "ENU"},
    };
    for (const auto &c : cases) {
        // Startup writes its choice back, so without clearing, the "CHS" of the first row would
        // count as the stored value of the second, which expects the system to decide.
        store->values.clear();
        if (c.stored)
            store->values.insert(exe, QString::fromLatin1(c.stored));
        SetSystem(c.system);
        InitInterfaceLanguage();
        EXPECT_EQ(GetCurrentLocale().Lcid, c.chosen) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(store->values.value(exe), QString::fromLatin1(c.written));
    }
}

TEST_F(LanguageTest, CopiesInOtherFoldersKeepTheirOwnValues)
{
    WriteExeLocale(QStringLiteral("/opt/a/vexo"), QStringLiteral("ENU"));
    WriteExeLocale(QStringLiteral("/opt/b/vexo"), QStringLiteral("CHS"));
    // Taken after the two real writes, so the comparison covers the third call alone.
    const int writes = store->writes;
    WriteExeLocale(QStringLiteral("/opt/c/vexo"), QString());
    EXPECT_EQ(store->writes, writes); // an empty abbreviation writes nothing
    EXPECT_EQ(ReadExeLocale(QStringLiteral("/opt/a/vexo")), QStringLiteral("ENU"));
    EXPECT_EQ(ReadExeLocale(QStringLiteral("/opt/b/vexo")), QStringLiteral("CHS"));
    EXPECT_TRUE(ReadExeLocale(QStringLiteral("/opt/c/vexo")).isEmpty());
}

// English is chosen but the temporary folder has no module file, so the choice stands without a
// module. A missing numbered text is then just empty, while a missing named resource throws, and
// translate hands back the source text.
TEST_F(LanguageTest, WithoutAModuleTheProgramsOwnResourcesServe)
{
    store->values.insert(ExeFilePath(), QStringLiteral("ENU"));
    InitInterfaceLanguage();
    EXPECT_EQ(GetCurrentLocale().Lcid, 1033u);
    EXPECT_EQ(GetResourceModule(), nullptr);
    EXPECT_TRUE(LoadResText(65001).isEmpty());
    EXPECT_THROW(LoadResourceText(QStringLiteral("RCDATA"), QStringLiteral("NO_SUCH")), EResNotFound);
    EXPECT_EQ(QCoreApplication::translate("vexo", "系统启动运行."), QStringLiteral("系统启动运行."));
}

TEST_F(LanguageTest, TheModuleReplacesTextsAndResources)
{
    WriteModule(QStringLiteral("ENU"), QString::fromUtf8(kModule));
    store->values.insert(ExeFilePath(), QStringLiteral("ENU"));
    InitInterfaceLanguage();
    ASSERT_NE(GetResourceModule(), nullptr);
    EXPECT_TRUE(GetResourceModule()->FileName().endsWith(QStringLiteral(".ENU")));
    EXPECT_EQ(LoadResText(65001), QStringLiteral("Hotel\tfront desk"));
    // A number absent from the module's table gives an empty text rather than an error.
    EXPECT_TRUE(LoadResText(1).isEmpty());
    // Type and name of a resource are matched without regard to case.
    EXPECT_EQ(LoadResourceText(QStringLiteral("rcdata"), QStringLiteral("qv_soft_readme")),
              QStringLiteral("line one\nline two"));
    EXPECT_THROW(LoadResourceText(QStringLiteral("RCDATA"), QStringLiteral("NO_SUCH")), EResNotFound);
    // The [TEXT] entries carry no context, yet they serve a lookup made with a form's class name
    // as context.
    EXPECT_EQ(QCoreApplication::translate("TfrmVexoMain", "系统启动运行."), QStringLiteral("System started."));
    EXPECT_EQ(QCoreApplication::translate("TfrmVexoMain", "退出系统"), QStringLiteral("退出系统"));

    QBuffer buffer;
    // A null target is reported by the result, not by an exception.
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("RCDATA"), QStringLiteral("QV_SOFT_README"), nullptr));
    // The old 26 bytes are longer than the 17 of the resource; if they were only overwritten and
    // not cut off, nine of them would remain at the end.
    buffer.setData("old content that is longer");
    ASSERT_TRUE(LoadResourceToStream(QStringLiteral("RCDATA"), QStringLiteral("QV_SOFT_README"), &buffer));
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.data(), QByteArray("line one\nline two"));

    // Chinese again: the module goes, the program's own texts serve.
    store->values.insert(ExeFilePath(), QStringLiteral("CHS"));
    // The language can change within a running process: this second call has to drop the English
    // module, not just skip loading another.
    InitInterfaceLanguage();
    EXPECT_EQ(GetResourceModule(), nullptr);
    EXPECT_EQ(QCoreApplication::translate("TfrmVexoMain", "系统启动运行."), QStringLiteral("系统启动运行."));
}

TEST_F(LanguageTest, TheTwoLetterModuleServesWhenTheThreeLetterOneIsMissing)
{
    WriteModule(QStringLiteral("EN"), QStringLiteral("[TEXT]\n退出系统\tExit\n"));
    // 1033 stands for "ENU"; no file with that suffix exists here, so the search goes on to its
    // first two letters, "EN".
    EXPECT_TRUE(LoadLanguageModule(1033));
    EXPECT_TRUE(GetResourceModule()->FileName().endsWith(QStringLiteral(".EN")));
    EXPECT_EQ(GetResourceModule()->Translate(QStringLiteral("退出系统")), QStringLiteral("Exit"));
    EXPECT_FALSE(LoadLanguageModule(0)); // no abbreviation: nothing loaded, the module stays
    EXPECT_NE(GetResourceModule(), nullptr);
}

// Needs the lang folder beside the test executable. The module is only held in a local pointer and
// not installed, so it does not affect translate elsewhere.
TEST(InterfaceLanguage, TheShippedEnglishModuleReads)
{
    // As the build ships it beside the executables.
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/lang/vexo.ENU");
    auto module = TqvLanguageModule::LoadFromFile(source);
    ASSERT_NE(module, nullptr) << source.toStdString();
    EXPECT_EQ(module->Translate(QStringLiteral("系统启动运行.")), QStringLiteral("System started."));
    EXPECT_EQ(module->Translate(QStringLiteral("简体中文")), QStringLiteral("Simplified Chinese"));
}

// The message is put together when ConnectFailureReason is called, not when the exception is
// built: one and the same object reads Chinese before the module is installed and English after.
// The first check therefore needs a process without a module.
TEST(InterfaceLanguage, ConnectionMessagesComeInTheProgramsLanguage)
{
    const EConnectFailed failed(QStringLiteral("x"), EConnectFailed::ckNoDatabase, QStringLiteral("db1:5432"),
                                QStringLiteral("hotel"), QStringLiteral("frontdesk"), QString());
    EXPECT_EQ(ConnectFailureReason(failed), QStringLiteral("数据库服务器 db1:5432 上不存在数据库 \"hotel\"。"));
    auto module =
        TqvLanguageModule::LoadFromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/lang/vexo.ENU"));
    ASSERT_NE(module, nullptr);
    // Ownership passes to the process-wide slot; the local pointer must not be used after this.
    InstallResourceModule(std::move(module));
    EXPECT_EQ(ConnectFailureReason(failed),
              QStringLiteral("The database \"hotel\" does not exist on the database server db1:5432."));
    const EConnectFailed unreachable(QStringLiteral("x"), EConnectFailed::ckUnreachable, QStringLiteral("db1:5432"),
                                     QStringLiteral("hotel"), QString(), QString());
    EXPECT_TRUE(
        ConnectFailureReason(unreachable).startsWith(QStringLiteral("The database server db1:5432 cannot be reached")));
    // There is no fixture here to do it. The EXPECT checks above do not leave the test, so a
    // failed one still gets to this line.
    FreeResourceModule();
}
