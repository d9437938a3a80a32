/*
 * Picks the interface language of the running executable and serves its resource texts from a
 * language module or, failing that, from the resources built into the program.
 * InitInterfaceLanguage drives the choice: it fills g_Locales, reads the stored abbreviation or
 * maps the system locale through kLanguages, writes the outcome back and loads a module file.
 * ParseTable brings module text and the built-in string table into the same hash layout, keyed by
 * ResourceKey, so both are looked up alike. The store, the locale hook, the module and its
 * translator live in function-local statics, and InstallResourceModule swaps module and translator
 * together.
 */
#include "ui/Uqvreinitvclres.h"

#include "platform/UqvFolders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

// The order of the records matters: CurrentLocaleRecord falls back to index 0, so the first record
// FillLocales adds is the default language.
TqvLocaleItems g_Locales;

namespace {

// A language the system may report, with its identifier and three-letter abbreviation.
struct TqvLangEntry {
    // No row uses 0, because LcidOfLocale returns 0 for a language that is not in the table.
    quint32 lcid;
    QLocale::Language language;
    // AnyScript accepts whatever script the locale has; a concrete script must match for an exact
    // hit and also feeds the script fallback in LcidOfLocale.
    QLocale::Script script;
    QLocale::Territory territory;
    // The first two letters also name the fallback module file, so "ENU" leads to "EN".
    const char *abbr;
};

// The first entry of a language is the one chosen when only the language matches.
const TqvLangEntry kLanguages[] = {
    {2052, QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China, "CHS"},
    {4100, QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::Singapore, "ZHI"},
    {1028, QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan, "CHT"},
    {3076, QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong, "ZHH"},
    {5124, QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Macao, "ZHM"},
    {1033, QLocale::English, QLocale::AnyScript, QLocale::UnitedStates, "ENU"},
    {2057, QLocale::English, QLocale::AnyScript, QLocale::UnitedKingdom, "ENG"},
    {3081, QLocale::English, QLocale::AnyScript, QLocale::Australia, "ENA"},
    {4105, QLocale::English, QLocale::AnyScript, QLocale::Canada, "ENC"},
    {1031, QLocale::German, QLocale::AnyScript, QLocale::Germany, "DEU"},
    {1036, QLocale::French, QLocale::AnyScript, QLocale::France, "FRA"},
    {1040, QLocale::Italian, QLocale::AnyScript, QLocale::Italy, "ITA"},
    {3082, QLocale::Spanish, QLocale::AnyScript, QLocale::Spain, "ESN"},
    {1041, QLocale::Japanese, QLocale::AnyScript, QLocale::Japan, "JPN"},
    {1042, QLocale::Korean, QLocale::AnyScript, QLocale::SouthKorea, "KOR"},
    {1049, QLocale::Russian, QLocale::AnyScript, QLocale::Russia, "RUS"},
};

// The in-memory store of a run without the registry store.
class TqvMemoryLocaleStore : public TqvLocaleStore {
public:
    // A path never written yields an empty string, which GetLocaleIndexForExe takes as "no choice
    // stored".
    QString Read(const QString &exePath) override { return m_values.value(exePath); }
    void Write(const QString &exePath, const QString &abbr) override { m_values.insert(exePath, abbr); }

private:
    QHash<QString, QString> m_values;
};

std::shared_ptr<TqvLocaleStore> &Store()
{
    // Built on first use, so it works whatever the order of static initialization. SetLocaleStore
    // keeps it non-null, which is why callers dereference it without a check.
    static std::shared_ptr<TqvLocaleStore> store = std::make_shared<TqvMemoryLocaleStore>();
    return store;
}

std::function<QLocale()> &SystemLocaleFunc()
{
    // Empty until a function is plugged in; GetSystemLangAbbr tests for that and then asks
    // QLocale::system().
    static std::function<QLocale()> func;
    return func;
}

std::unique_ptr<TqvLanguageModule> &InstalledModule()
{
    static std::unique_ptr<TqvLanguageModule> module;
    return module;
}

QString ResourceKey(const QString &type, const QString &name)
{
    // The line feed keeps the two parts apart, so "AB" + "C" and "A" + "BC" give different keys. "
    // rcdata" and "About" become "RCDATA\nABOUT", which makes lookups ignore case and outer
    // blanks.
    return type.trimmed().toUpper() + QLatin1Char('\n') + name.trimmed().toUpper();
}

QString Unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has no partner and is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // Both characters are consumed in one step, so a doubled backslash followed by n gives a
        // backslash and the letter n, not a line feed.
        const QChar n = text[++i];
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            // An unknown pair keeps its backslash: "\d" stays "\d".
            out += c;
            out += n;
        }
    }
    return out;
}

// Reads "<key><TAB><text>" lines into the table; `section` names the lines before the first section line.
void ParseTable(const QString &text, const QString &section, QHash<QString, QString> &resources,
                QHash<QString, QString> *texts)
{
    QString current = section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Lines are split at the line feed, so files with CRLF ends still carry the carriage
        // return here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Tested before the tab search, so a line that starts with "[" and ends with "]" is a
        // section line even if it holds a tab. "[ rcdata ]" selects RCDATA.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed().toUpper();
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Drops lines without a tab (-1), lines with an empty key (0) and entries standing before
        // any section is known.
        if (tab <= 0 || current.isEmpty())
            continue;
        // The raw line is split first and unescaped afterwards, so an escaped tab can be part of a
        // key. Only the first real tab separates; later ones belong to the value.
        const QString key = Unescape(line.left(tab));
        const QString value = Unescape(line.mid(tab + 1));
        if (current == QLatin1String("TEXT")) {
            // Interface texts are keyed exactly as written, with case and blanks, unlike
            // resources. In both tables a repeated key replaces the earlier entry.
            if (texts)
                texts->insert(key, value);
        } else {
            resources.insert(ResourceKey(current, key), value);
        }
    }
}

// The executable's own string table, read once.
const QHash<QString, QString> &ProgramStrings()
{
    // The lambda runs on the first call only; if the resource cannot be opened, the table stays
    // empty for the rest of the run.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        QFile f(QStringLiteral(":/qvres/STRINGTABLE"));
        if (f.open(QIODevice::ReadOnly))
            ParseTable(QString::fromUtf8(f.readAll()), QStringLiteral("STRINGTABLE"), t, nullptr);
        return t;
    }();
    return table;
}

// The executable's own resource of the type and name; false when it has none.
bool ProgramResource(const QString &type, const QString &name, QByteArray &bytes)
{
    // Qt resource paths are case-sensitive, so the names are tried as given and then in upper
    // case.
    const QString candidates[] = {
        QStringLiteral(":/qvres/%1/%2").arg(type, name),
        QStringLiteral(":/qvres/%1/%2").arg(type.toUpper(), name.toUpper()),
    };
    for (const QString &path : candidates) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            bytes = f.readAll();
            return true;
        }
    }
    return false;
}

// The resource from the language module, else from the executable's own resources: a module holds the
// texts it translates, and what it lacks stays the executable's.
QByteArray ResourceBytes(const QString &resType, const QString &resName)
{
    if (const TqvLanguageModule *module = GetResourceModule()) {
        QString text;
        // Module texts are held as QString and encoded here, so callers get UTF-8 bytes whichever
        // source answered.
        if (module->Find(resType, resName, text))
            return text.toUtf8();
    }
    QByteArray bytes;
    if (ProgramResource(resType, resName, bytes))
        return bytes;
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(resName));
}

const TqvLocale *CurrentLocaleRecord()
{
    const int index = GetLocaleIndexForExe();
    // An index of -1 gives null here and leads to the first record, so the result is null only
    // while g_Locales is empty. The pointer refers into the list and is good until the next Add or
    // Clear.
    if (const TqvLocale *locale = g_Locales.Items(index))
        return locale;
    return g_Locales.Items(0);
}

} // namespace

// The module's [TEXT] table behind QCoreApplication::translate.
class TqvModuleTranslator : public QTranslator {
public:
    // The module is borrowed, not owned: this object must be destroyed before the module is.
    explicit TqvModuleTranslator(const TqvLanguageModule *module) : m_module(module) {}
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        if (!m_module || !sourceText)
            return {};
        // The context, disambiguation and plural arguments are ignored; the source text alone is
        // the key. A miss returns a null string, which lets Qt go on to other translators and
        // finally to the source text.
        return m_module->m_texts.value(QString::fromUtf8(sourceText));
    }
    // The base class judges by loaded .qm data, which this translator does not have, so it would
    // report itself as empty.
    bool isEmpty() const override { return !m_module || m_module->m_texts.isEmpty(); }

private:
    const TqvLanguageModule *m_module;
};

namespace {
std::unique_ptr<TqvModuleTranslator> &InstalledTranslator()
{
    // Stands after the translator class because unique_ptr needs the complete type to delete it.
    static std::unique_ptr<TqvModuleTranslator> translator;
    return translator;
}
} // namespace

// --- TqvLocale and the list -----------------------------------------------------------------------------

void TqvLocale::Set(quint32 lcid, const QString &abbr, const QString &name)
{
    Lcid = lcid;
    Abbr = abbr.left(4);
    Name = name.left(20);
}

int TqvLocaleItems::Add(const QString &key, const TqvLocale &locale)
{
    // Keys are not checked for duplicates; IndexOf finds the first. Growing the vector may move
    // the records, which invalidates pointers obtained from Items.
    m_items.emplace_back(key, locale);
    return Count() - 1;
}

const TqvLocale *TqvLocaleItems::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_items[static_cast<size_t>(index)].second;
}

QString TqvLocaleItems::Key(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_items[static_cast<size_t>(index)].first;
}

int TqvLocaleItems::IndexOf(const QString &key) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TqvLocaleItems::AssignTo(QStringList &keys) const
{
    keys.clear();
    for (const auto &item : m_items)
        keys.append(item.first);
}

void TqvLocaleItems::Clear()
{
    m_items.clear();
    // An old index would point into a list that no longer exists.
    ItemIndex = -1;
}

void FillLocales()
{
    // Clearing first makes a repeated call harmless: the list ends with two records, not four.
    g_Locales.Clear();
    TqvLocale locale;
    locale.Set(1033, QStringLiteral("ENU"), QStringLiteral("English"));
    g_Locales.Add(locale.Name, locale);
    locale.Set(2052, QStringLiteral("CHS"), QStringLiteral("简体中文"));
    g_Locales.Add(locale.Name, locale);
}

// --- Choice of the language ---------------------------------------------------------------------------

void SetLocaleStore(std::shared_ptr<TqvLocaleStore> store)
{
    // Null installs a new, empty memory store, so choices held in an earlier one are not carried
    // over.
    Store() = store ? std::move(store) : std::make_shared<TqvMemoryLocaleStore>();
}

void SetSystemLocaleFunc(std::function<QLocale()> func)
{
    SystemLocaleFunc() = std::move(func);
}

QString ExeFilePath()
{
    // applicationFilePath needs the application object; before it exists the path comes from the
    // /proc link of the process. The result also serves as the key in the language store.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ReadExeLocale(const QString &exePath)
{
    return Store()->Read(exePath);
}

void WriteExeLocale(const QString &exePath, const QString &abbr)
{
    if (abbr.isEmpty())
        return;
    Store()->Write(exePath, abbr);
}

quint32 LcidOfLocale(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    const TqvLangEntry *firstOfLanguage = nullptr;
    const TqvLangEntry *sameScript = nullptr;
    // An exact row wins at once, then the first row with the same script, then the first of the
    // language. German in Austria has no row of its own and gets 1031; Traditional Chinese in
    // China misses 2052 because of the script and gets 1028.
    for (const TqvLangEntry &e : kLanguages) {
        if (e.language != language)
            continue;
        if (e.territory == locale.territory() && (e.script == QLocale::AnyScript || e.script == locale.script()))
            return e.lcid;
        if (!firstOfLanguage)
            firstOfLanguage = &e;
        if (!sameScript && e.script != QLocale::AnyScript && e.script == locale.script())
            sameScript = &e;
    }
    if (sameScript)
        return sameScript->lcid;
    return firstOfLanguage ? firstOfLanguage->lcid : 0;
}

QString LangAbbrOfLcid(quint32 lcid)
{
    for (const TqvLangEntry &e : kLanguages)
        if (e.lcid == lcid)
            return QString::fromLatin1(e.abbr);
    return {};
}

QString GetSystemLangAbbr()
{
    const QLocale system = SystemLocaleFunc() ? SystemLocaleFunc()() : QLocale::system();
    return LangAbbrOfLcid(LcidOfLocale(system));
}

int FindLocaleByAbbr(const QString &abbr)
{
    for (int i = 0; i < g_Locales.Count(); ++i)
        if (g_Locales.Items(i)->Abbr.compare(abbr, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GetLocaleIndexForExe()
{
    QString abbr = ReadExeLocale(ExeFilePath()).trimmed();
    // The system language is consulted only when the stored value is missing or blank.
    if (abbr.isEmpty())
        abbr = GetSystemLangAbbr();
    return FindLocaleByAbbr(abbr);
}

TqvLocale GetCurrentLocale()
{
    if (const TqvLocale *locale = CurrentLocaleRecord())
        return *locale;
    // Reached only while g_Locales is empty; the defaults of TqvLocale then apply, 2052 and "CHS".
    return TqvLocale();
}

void InitInterfaceLanguage()
{
    FillLocales();
    // A module from an earlier call must go first, because a failed load below would otherwise
    // leave its texts in use.
    FreeResourceModule();
    const TqvLocale *current = CurrentLocaleRecord();
    if (!current)
        throw Exception(QStringLiteral("Locale name not found."));
    const TqvLocale locale = *current;
    // A detected language is stored too, so a later run finds it in the store and no longer
    // follows the system setting. On a German system with nothing stored, "DEU" is not listed and
    // "ENU" is written.
    WriteExeLocale(ExeFilePath(), locale.Abbr);
    LoadLanguageModule(locale.Lcid);
}

// --- Language modules ---------------------------------------------------------------------------------

std::unique_ptr<TqvLanguageModule> TqvLanguageModule::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return FromText(QString::fromUtf8(f.readAll()), fileName);
}

std::unique_ptr<TqvLanguageModule> TqvLanguageModule::FromText(const QString &text, const QString &fileName)
{
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<TqvLanguageModule> module(new TqvLanguageModule);
    module->m_fileName = fileName;
    // The empty section name makes ParseTable skip lines that come before the first section line.
    ParseTable(text, QString(), module->m_resources, &module->m_texts);
    return module;
}

TqvLanguageModule::~TqvLanguageModule() = default;

bool TqvLanguageModule::Find(const QString &type, const QString &name, QString &text) const
{
    const auto it = m_resources.constFind(ResourceKey(type, name));
    if (it == m_resources.constEnd())
        return false;
    text = it.value();
    return true;
}

QString TqvLanguageModule::Translate(const QString &source) const
{
    return m_texts.value(source, source);
}

QString LanguageModuleFileName(const QString &abbr)
{
    // completeBaseName cuts only the last suffix: "my.tool.exe" gives "my.tool".
    return qvfolders::InResourceFolder(QStringLiteral("lang/") + QFileInfo(ExeFilePath()).completeBaseName() +
                                       QLatin1Char('.') + abbr);
}

bool LoadLanguageModule(quint32 lcid)
{
    const QString abbr = LangAbbrOfLcid(lcid);
    if (abbr.isEmpty())
        return false;
    std::unique_ptr<TqvLanguageModule> module = TqvLanguageModule::LoadFromFile(LanguageModuleFileName(abbr));
    if (!module)
        module = TqvLanguageModule::LoadFromFile(LanguageModuleFileName(abbr.left(2)));
    // Returning before InstallResourceModule leaves whatever module is installed untouched.
    if (!module)
        return false;
    InstallResourceModule(std::move(module));
    return true;
}

void InstallResourceModule(std::unique_ptr<TqvLanguageModule> module)
{
    // The old translator is taken out and destroyed before the module is replaced, since it holds
    // a plain pointer to that module.
    if (InstalledTranslator()) {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(InstalledTranslator().get());
        InstalledTranslator().reset();
    }
    // Frees the previous module, so pointers obtained earlier from GetResourceModule become
    // invalid.
    InstalledModule() = std::move(module);
    if (InstalledModule()) {
        InstalledTranslator() = std::make_unique<TqvModuleTranslator>(InstalledModule().get());
        // Without an application object the module serves the resource helpers but is not hooked
        // into QCoreApplication::translate.
        if (QCoreApplication::instance())
            QCoreApplication::installTranslator(InstalledTranslator().get());
    }
}

void FreeResourceModule()
{
    if (InstalledModule())
        InstallResourceModule(nullptr);
}

const TqvLanguageModule *GetResourceModule()
{
    return InstalledModule().get();
}

// --- Resource helpers ---------------------------------------------------------------------------------

QString LoadResText(int id)
{
    const QString name = QString::number(id);
    if (const TqvLanguageModule *module = GetResourceModule()) {
        QString text;
        if (module->Find(QStringLiteral("STRINGTABLE"), name, text))
            return text;
    }
    return ProgramStrings().value(ResourceKey(QStringLiteral("STRINGTABLE"), name));
}

QString LoadResourceText(const QString &resType, const QString &resName)
{
    return QString::fromUtf8(ResourceBytes(resType, resName));
}

bool LoadResourceToStream(const QString &resType, const QString &resName, QBuffer *stream)
{
    if (!stream)
        return false;
    // Read before the buffer is touched, so an EResNotFound leaves the caller's content as it was.
    const QByteArray bytes = ResourceBytes(resType, resName);
    // Assigned through buffer() because QBuffer::setData does nothing on an open buffer.
    stream->buffer() = bytes;
    if (!stream->isOpen())
        stream->open(QIODevice::ReadWrite);
    stream->seek(0);
    return true;
}
