#pragma once
// Whole-file reads and writes, fixed-size records, file tails, and the event pump of waiting threads.
//
// Writers shut readers out and readers shut writers out (advisory file locks, honoured by every
// program function here): a reader never sees a half-written file. A function that meets a lock
// waits for it.
#include <QString>
#include <QtGlobal>

// False for an empty path or a missing file; else reads exactly n bytes from the file's start.
// True when all n were read.
bool ReadFileBytes(const QString &path, void *buffer, qint64 n);
// False for an empty path; else creates or truncates the file and writes the n bytes. True when all
// were written.
bool WriteFileBytes(const QString &path, const void *bytes, qint64 n);
// Appends the n bytes (the file is created when missing). True when all were written, false when the
// file cannot be opened.
bool AppendFileBytes(const QString &path, const void *bytes, qint64 n);
// Writes the n bytes to the open file descriptor, going on after interrupted and partial writes. True
// when all were written.
bool WriteAll(int fd, const char *bytes, qint64 n);
// Size 0 first; false for an empty path or a file that cannot be opened, else true with its size.
bool QueryFileSize(const QString &path, qint64 &size);
// True when the file holds more whole records of `recordSize` bytes than `recordNumber` and the record
// at recordNumber x recordSize was read whole; a trailing partial record is never read.
bool ReadFileRecord(const QString &path, void *buffer, qint64 recordSize, qint64 recordNumber);
// Appends the last n bytes of the source to the target (the whole source when it is not longer than
// n); nothing when either file cannot be opened or both are the same file.
void AppendFileTail(const QString &sourcePath, const QString &targetPath, qint64 n);

// Handles every event waiting for the calling thread and returns when none is left; never blocks.
// When the thread was asked to stop (QThread::requestInterruption) the flag, when given, is set; the
// caller decides from it whether to end its own loop.
void PumpMessages(bool *quit = nullptr);
