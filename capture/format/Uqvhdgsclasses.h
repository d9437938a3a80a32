#pragma once
// The call-record format: how the text lines that an exchange prints for its calls are cut into the fields
// of one call. ThdgsBase holds what every format shares and is the base of ThdgsOfPos (fields at fixed
// columns, UhdgsOfPos.h) and ThdgsOfSep (fields between separators, UhdgsOfSep.h).
//
// Stores:
//  - the current format: the registry key "SoftWare\TesmoraSoft\HuaDanGeShi" of HKEY_LOCAL_MACHINE, with the
//    subkeys "CallType", "CallRight" (UPBXCallType.h) and the receive port's "SerialComm";
//  - the format library: the ini file "hdgeshi" in the data folder, one section per format;
//  - "pbx.xml" in the data folder: the call types and call rights of every format (UPBXCallType.h);
//  - *.HDG files: the program's own export of the whole format key in the Windows hive form.
//
// Every user of a format (a thread, a phone user, a window) builds its own object, which loads the current
// format when it is built and sees changes only when it loads again. Objects are never shared between
// threads; the readers are const and touch nothing but the object.
//
// The readers (GetInfoId … GetDuration) return 0 on success and -1 when the field cannot be read; a text
// output is emptied and a date-time output made null before anything else. They never raise.
#include "capture/format/UCmdOpt.h"
#include "capture/format/UPBXCallType.h"
#include "capture/format/Uqvhdgspaths.h"
#include "platform/Exception.h"
#include "platform/UqvIniFile.h"
#include "platform/UqvRegistry.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// A record line longer than this is never a call record (the line cutter drops such a buffer).
inline constexpr int kMaxRecordLineLength = 900;
// The name a format gets when it is saved without one.
inline const QString kDefaultHdgsName = QStringLiteral("话单格式设置");

// Field extraction styles of HdFieldExtractStyle.
enum THdFieldExtractStyle : int { hesByPosition = 0, hesBySeparator = 1 };

// The phone-service commands of CmdAvailable (bit numbers).
enum THdgsCmd : int { hcCallRight = 0, hcWakeCall = 1, hcFreeDisturb = 2, hcLockPhone = 3 };

class ThdgsBase {
public:
    // Opens (creating) the format key `keyPath` (the current format's by default), makes the data folder,
    // opens the library and loads the common values (ThdgsBase::LoadFromRegistry; its read errors
    // propagate).
    explicit ThdgsBase(const QString &keyPath = QString::fromLatin1(kHdgsKeyPath));
    virtual ~ThdgsBase();
    ThdgsBase(const ThdgsBase &) = delete;
    ThdgsBase &operator=(const ThdgsBase &) = delete;

    // --- Stores ------------------------------------------------------------------------------------
    // Writes the format as the current one: every value of the key is deleted first, an empty MachineName
    // becomes "话单格式设置", then the values are written, CmdAvailable is recomputed and the subkeys
    // "CallType" and "CallRight" are rebuilt from the rows of MachineName in pbx.xml. False (with
    // LastErrorText) on any failure; a damaged pbx.xml is found before anything is written.
    virtual bool SaveToRegistry();
    // Reads the values that exist (defaults for the others, see the .cpp), recomputes CmdAvailable and loads
    // the call types and call rights from their subkeys. A value of the wrong type raises the registry's
    // read error.
    virtual void LoadFromRegistry();
    // Writes the format into the library section (erased first) and its call types and call rights into
    // pbx.xml under the section name. False (with LastErrorText) on any failure.
    virtual bool SaveToLibrary(const QString &section);
    // Reads the format from the library section and its call types and call rights from pbx.xml.
    // False (with LastErrorText) on any failure.
    virtual bool LoadFromLibrary(const QString &section);

    // --- Readers -----------------------------------------------------------------------------------
    virtual bool HasInfoId() const { return false; }
    virtual int GetInfoId(const QString &line, QString &text) const;
    virtual int GetCaller(const QString &line, QString &text) const;
    virtual int GetTrunk(const QString &line, QString &text) const;
    virtual int GetCalled(const QString &line, QString &text) const;
    virtual int GetAccount(const QString &line, QString &text) const;
    virtual int IsAccountCall(const QString &line, bool &isAccount) const;
    virtual int GetStartTime(const QString &line, QDateTime &time) const;
    virtual int GetEndTime(const QString &line, QDateTime &time) const;
    virtual int GetDuration(const QString &line, qint64 &seconds) const;
    virtual void StripCalledPrefix(const QString &line, QString &called) const;

    // Why the values in memory cannot be a format (a value out of its range, a text with control
    // characters or too long, a call type of an unknown kind); empty when they can.
    virtual QString Validate() const;

    // --- Operations --------------------------------------------------------------------------------
    // Makes a library format the current one. False when the trimmed name is empty, when the library has
    // no such section, when the section cannot be read or does not hold a valid format: the registry is
    // then untouched, the object reloads the current format and LastErrorText says why. Otherwise the
    // registry values are cleared and the format saved (SaveToRegistry).
    bool ApplyLibraryFormat(const QString &section);
    // Reads a library format into the object with the checks of ApplyLibraryFormat, leaving the registry
    // alone (a format looked at before it is put to use). False, with LastErrorText, when
    // ApplyLibraryFormat would refuse it; the object then holds the current format again.
    bool ReadLibraryFormat(const QString &section);
    // Deletes every value of the format key; its subkeys stay.
    void ClearRegistryValues();
    // Writes only the value HuanHang.
    void WriteHuanHang();
    // CmdAvailable from the four phone-service patterns that are not blank.
    void UpdateCmdAvailable();
    bool HasCmd(THdgsCmd cmd) const { return (CmdAvailable & (1u << cmd)) != 0; }
    // Copies the common values, call types, call rights, command options and CmdAvailable (nothing for the
    // object itself). Not virtual: the values of a derived class are not copied.
    void Assign(const ThdgsBase &other);

    // The *.HDG files (defined with their check, UHdgFileCheck.cpp, which builds formats of each style).
    // Saves the whole format key (with its subkeys) to a hive file. False, with LastErrorText
    // "Failed to call RegOpenKeyEx():\r\n<reason>" or "Failed to call RegSaveKey():\r\n<reason>", when the
    // key is missing or the file cannot be written (an existing file is not replaced). Shows nothing: the
    // caller shows the text (the format window in a top-most "Hint" box).
    bool SaveToHdgFile(const QString &fileName);
    // Restores the format key from a hive file written by SaveToHdgFile. The file is first restored into a
    // scratch key and every value checked (known names only, each of its type and range, the subkeys
    // CallType, CallRight and SerialComm only, the values a format of its style needs present); only a
    // file that passes replaces the format key. Then the common values are reloaded and the restored call
    // types and call rights are copied into pbx.xml under MachineName. False, with LastErrorText, for a
    // file that cannot be read, is no hive or does not pass: the current format is then untouched.
    bool LoadFromHdgFile(const QString &fileName);

    // Why the last store operation failed.
    const QString &LastErrorText() const { return m_lastError; }
    QString KeyPath() const { return m_keyPath; }
    TPBXCallType &CallTypes() { return *m_callTypes; }
    const TPBXCallType &CallTypes() const { return *m_callTypes; }
    TPBXCallRight &CallRights() { return *m_callRights; }
    const TPBXCallRight &CallRights() const { return *m_callRights; }

    // Replaces each character of the text that equals one of `chars` (both upper-cased) by `replacement`;
    // the text keeps its length.
    static void ReplaceChars(QString &text, const QString &chars, QChar replacement);

    QString DataPath; // the data folder, ending in '/'
    QString MachineName;
    int HuanHang = 10;
    int HdFieldExtractStyle = hesByPosition;
    bool BContainHDQSSJ = true;
    bool BContainHDZZSJ = false;
    bool BContainZH = false;
    TCmdOpt CmdOpt;
    unsigned CmdAvailable = 0; // bits of THdgsCmd

protected:
    TRegistry &Registry() { return *m_reg; }
    TIniFile &Library() { return *m_library; }
    void SetLastError(const QString &text) { m_lastError = text; }
    // Runs the work and gives its result; a failure it raises becomes the last error text and gives false.
    bool KeepFailure(const std::function<bool()> &work);

private:
    std::unique_ptr<TRegistry> m_reg;
    std::unique_ptr<TIniFile> m_library;
    std::unique_ptr<TPBXCallType> m_callTypes;
    std::unique_ptr<TPBXCallRight> m_callRights;
    QString m_keyPath;
    QString m_lastError;
};

// Helpers the derived formats share.
namespace qvhdgs {
// The text trimmed of blanks and control characters (every character up to ' ') at both ends.
QString TrimBlanks(const QString &text);
// The value of a text of one to nine decimal digits; false for anything else (signs, blanks inside).
bool ReadDigits(const QString &text, int &value);
// Range and text checks of Validate: an empty text when the value fits, else the reason naming the value.
QString CheckRange(const char *name, qint64 value, qint64 min, qint64 max);
QString CheckText(const char *name, const QString &value, int maxLength, bool allowEmpty);
} // namespace qvhdgs
