#pragma once
// The interface language of this executable and the program's resource texts.
//
// The program's texts are Chinese in the executable itself (Qt resources under ":/qvres/"); a language
// module, a small text file shipped in the resource folder, can replace them. At start-up (right after the
// QApplication exists and before any window is built) the application calls InitInterfaceLanguage once: it
// decides the language for this executable, remembers the choice per executable path in the per-user
// language store, and installs the matching language module when there is one. The resource helpers
// (LoadResText, LoadResourceText, LoadResourceToStream) then read from the module, and what the module
// does not hold from the executable's own resources (a module carries only what it translates); the
// module's [TEXT] table also answers QCoreApplication::translate, so a text written as tr("…") shows in the
// module's language.
//
// Language module file: "<resource folder>/lang/<executable base name>.<abbreviation>" ("vexo.ENU"), or,
// when that cannot be loaded, with the abbreviation shortened to two letters ("vexo.EN"). UTF-8 text:
//   # a comment line
//   [STRINGTABLE]          string-table texts: <id><TAB><text>
//   [RCDATA]               named resources of a type: <name><TAB><text>   (any [<TYPE>] works the same)
//   [TEXT]                 translations of interface texts: <source text><TAB><translated text>
// In names and texts "\n", "\r", "\t" and "\\" stand for line feed, carriage return, tab and backslash.
// The executable's own resources: ":/qvres/STRINGTABLE" (the same line format, without section lines)
// and ":/qvres/<TYPE>/<NAME>" (one file per resource).
//
// The per-user choice is kept under the current user's key QV_LOCALES_KEY, one string value per
// executable path holding the abbreviation. The registry store plugs in through SetLocaleStore; until
// then the choice is kept in memory for the run only.
//
// Main thread only.
#include "platform/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QBuffer;
class QTranslator;

// The registry key (current user) that holds the language per executable path.
inline constexpr char16_t QV_LOCALES_KEY[] = u"Software\\deZado\\Locales";

// A language: identifier (LCID), abbreviation (at most 4 characters) and name (at most 20 characters).
struct TqvLocale {
    quint32 Lcid = 2052;
    QString Abbr = QStringLiteral("CHS");
    QString Name = QStringLiteral("简体中文");

    // Fills the record; the abbreviation is cut to 4 characters and the name to 20.
    void Set(quint32 lcid, const QString &abbr, const QString &name);
};

// The list of interface languages: one record per key text (the language's name) and a current index
// (-1 at first). Keys compare ignoring case.
class TqvLocaleItems {
public:
    int Add(const QString &key, const TqvLocale &locale);
    int Count() const { return static_cast<int>(m_items.size()); }
    // The record at the index; null outside the list.
    const TqvLocale *Items(int index) const;
    QString Key(int index) const;
    int IndexOf(const QString &key) const;
    void AssignTo(QStringList &keys) const;
    void Clear();
    int ItemIndex = -1;

private:
    std::vector<std::pair<QString, TqvLocale>> m_items;
};

// The interface languages: English (1033, "ENU") and Simplified Chinese (2052, "CHS"), in this order,
// filled by InitInterfaceLanguage.
extern TqvLocaleItems g_Locales;
void FillLocales();

// The per-user language store (the registry key QV_LOCALES_KEY of the current user).
class TqvLocaleStore {
public:
    virtual ~TqvLocaleStore() = default;
    // The value named by the executable path; empty when there is none.
    virtual QString Read(const QString &exePath) = 0;
    virtual void Write(const QString &exePath, const QString &abbr) = 0;
};
// Plugs the store in (the application wires the registry store at start-up); null restores the in-memory
// store of the run.
void SetLocaleStore(std::shared_ptr<TqvLocaleStore> store);

// The system's default locale, as the language choice sees it; null restores QLocale::system(). For tests.
void SetSystemLocaleFunc(std::function<QLocale()> func);

// Decides the language of this executable and installs its module (see above). Throws Exception
// "Locale name not found." when no language can be chosen.
void InitInterfaceLanguage();
// The language of this executable: the stored (or detected) one, else the first of g_Locales (English).
TqvLocale GetCurrentLocale();
// The index in g_Locales of the language stored for this executable, else of the system's language;
// -1 when neither is listed.
int GetLocaleIndexForExe();
// The first index whose abbreviation equals the text ignoring case, else -1.
int FindLocaleByAbbr(const QString &abbr);
QString ReadExeLocale(const QString &exePath);
// Writes nothing for an empty abbreviation.
void WriteExeLocale(const QString &exePath, const QString &abbr);
// The three-letter abbreviation of the system's default language ("CHS", "ENU", …), empty when the system
// language has none.
QString GetSystemLangAbbr();
// The three-letter language abbreviation of an LCID ("CHS" for 2052, "ENU" for 1033); empty when unknown.
QString LangAbbrOfLcid(quint32 lcid);
// The LCID of a locale (2052 for zh_CN, 1033 for en_US …); 0 when unknown.
quint32 LcidOfLocale(const QLocale &locale);
// Full path of this executable.
QString ExeFilePath();

// A loaded language module.
class TqvLanguageModule {
public:
    // Reads the module file; null when it cannot be read.
    static std::unique_ptr<TqvLanguageModule> LoadFromFile(const QString &fileName);
    // Reads module text (the file format above).
    static std::unique_ptr<TqvLanguageModule> FromText(const QString &text, const QString &fileName = QString());
    ~TqvLanguageModule();

    const QString &FileName() const { return m_fileName; }
    // The resource of the type and name; false when the module has none.
    bool Find(const QString &type, const QString &name, QString &text) const;
    // Translation of an interface text; the text itself when there is none.
    QString Translate(const QString &source) const;
    bool HasTranslation(const QString &source) const { return m_texts.contains(source); }

private:
    TqvLanguageModule() = default;
    friend class TqvModuleTranslator;
    QString m_fileName;
    QHash<QString, QString> m_resources; // "TYPE\nNAME" (type in upper case) -> text
    QHash<QString, QString> m_texts;
};

// The module file for a language: "<resource folder>/lang/<executable base name>.<abbreviation>".
QString LanguageModuleFileName(const QString &abbr);
// Loads the module of the language (the three-letter file, else the two-letter one) and installs it;
// without one the executable's own resources stay in use. True when a module was installed.
bool LoadLanguageModule(quint32 lcid);
// Makes the module the source of resources and translations (null: the executable's own resources); a
// module installed before is freed.
void InstallResourceModule(std::unique_ptr<TqvLanguageModule> module);
// Removes an installed module, so the executable's own resources serve again.
void FreeResourceModule();
// The installed module; null while the executable's own resources serve.
const TqvLanguageModule *GetResourceModule();

// The string-table text with the id (the module's, else the executable's); empty when neither has it.
QString LoadResText(int id);
// The whole resource as text (UTF-8), the module's, else the executable's. Throws EResNotFound when
// neither has such a resource.
VEXO_DECLARE_EXCEPTION(EResNotFound, Exception);
QString LoadResourceText(const QString &resType, const QString &resName);
// Replaces the buffer's content by the resource's bytes and sets its position to 0 (a closed buffer is
// opened for reading and writing). False for a null buffer; throws EResNotFound as above.
bool LoadResourceToStream(const QString &resType, const QString &resName, QBuffer *stream);

// The base of the application object: the interface-language service. Nothing more than a virtual
// destructor: the language is decided by InitInterfaceLanguage.
class TqvVclRes {
public:
    TqvVclRes() = default;
    virtual ~TqvVclRes() = default;
};
