#pragma once
// Common functions: starting programs, opening addresses and files with the desktop, paths, texts,
// code pages, the local address, help topics and timed messages to windows.
//
// Windows-only pieces have their nearest Linux meaning, said at each function. The file functions
// are in Uqvfilereadwrite.h.
#include "platform/Exception.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;

VEXO_DECLARE_EXCEPTION(EqvFailedFileOperation, Exception);
VEXO_DECLARE_EXCEPTION(EqvAbortFileOperation, Exception);

// --- Programs and the desktop ----------------------------------------------------------------------

// Starts the executable with the parameters (split as a shell would, no shell involved), its folder
// as working folder. There is no elevation on Linux: the program starts with the user's rights. The
// wait cursor shows during the call on the GUI thread. True when the program was started.
bool RunElevated(const QString &exePath, const QString &parameters);
// Starts the command line (program and arguments). The new program's windows are placed by the
// desktop (another program's window cannot be positioned from here); `noActivate` is not honoured
// for the same reason. True when the program was started.
bool RunBesideForm(QWidget *form, const QString &commandLine, bool noActivate);
// Opens a web or mail address with the desktop. Only http, https and mailto addresses are opened
// (the texts come from data); anything else is refused. True when it was handed to the desktop.
bool ShellOpen(const QString &address);
// ShellOpen, and when nothing could open the address (no browser or mail program can be started), a
// message that says so and gives the address to open by hand. Returns whether it was opened.
bool ShellOpenOrTell(const QString &address);
// Deletes the file (a folder with its content) without asking and not into the trash; nothing for an
// empty path or one that does not exist. A failure raises EqvFailedFileOperation
// "failed to delete file: <path> ."; so does a path naming the root folder or the user's home
// folder, which are never deleted. EqvAbortFileOperation is never raised here (nothing can abort).
void ShellDeleteFile(QWidget *owner, const QString &path);
// The folder dialog titled `title`, starting at `folder` when that exists. True with the chosen folder
// in `folder` when one was chosen.
bool BrowseForFolder(QWidget *owner, const QString &title, QString &folder);
// Opens the help file of a topic address ("<help file>::/<page>#<anchor>") with the desktop; nothing
// when the file does not exist. The desktop's viewer shows the file from its start.
void ShowHelpTopic(const QString &helpAddress);
// ShowHelpTopic, telling the file to open by hand when it is missing or nothing could open it.
bool ShowHelpTopicOrTell(const QString &helpAddress);
// Delivers the message to the object on the object's thread and waits at most 5000 ms for it to be
// handled; returns the event's Result (0 for no object or when the time ran out). Called on the
// object's own thread, the message is delivered at once.
qintptr SendMessageWithTimeout(QObject *window, int message, const QVariant &wParam, const QVariant &lParam);
// Nothing for a null window or an empty text; else sends WM_QV_IDREADERINFO with the colour as
// WParam and the text as LParam through SendMessageWithTimeout.
void SendColouredText(QObject *window, const QString &text, const QColor &colour);

// --- Paths and texts -------------------------------------------------------------------------------

// Appends the character unless the text already ends with it (an empty text gets it).
QString IncludeTrailingChar(const QString &text, QChar ch);
// Removes one trailing occurrence of the character from a non-empty text.
QString RemoveTrailingChar(const QString &text, QChar ch);
// Appends the folder separator '/' when the path does not already end with one.
void AppendBackslash(QString &path);
// The executable's file name without folder, cut before its first ".".
QString GetExeBaseName();
// A new GUID as text with braces, upper case ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
QString NewGuidText();
// The text as bytes of the given Windows code page (936 = GBK, 65001 = UTF-8, 1252, ...); a character
// the code page lacks becomes '?'; empty for an unknown code page.
QByteArray UnicodeToCodePage(const QString &text, int codePage);
QByteArray UnicodeToGbk(const QString &text);
// Escapes for a URL query value, character by character: digits and A-Z, a-z stay; a character of
// code 256 or more becomes "%u" and 4 lower-case hex digits; any other "%" and 2 lower-case hex digits.
QString EscapeUrl(const QString &text);
// "1,023.00  B", "1.00 KB", "1.00 MB", "… GB", "… TB" (two decimals, thousands grouped with ',').
QString FormatByteSize(quint64 bytes);

// --- System ----------------------------------------------------------------------------------------

// The workstation's first IPv4 address (not a loop-back one when the machine has another) in dotted
// form; empty when it has none.
QString LocalIpAddress();
// The computer's host name; Linux has one name, so the name format is not used. Empty when unknown.
QString GetComputerNameText(int nameFormat = 0);

// The operating system's version: the kernel's version numbers and the system's name.
struct TqvOsVersionInfo {
    bool ok = false;
    int major = 0;
    int minor = 0;
    int build = 0;
    QString name;
};
bool GetOsVersionInfo(TqvOsVersionInfo &info);
// The Windows-version questions of the program. Linux stands with the later Windows versions
// (per-user data, no writable program installation, modern dialogs): IsVistaOrLater is always true.
bool IsVistaOrLater();
bool IsBeforeVista();
