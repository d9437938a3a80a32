#pragma once
// The table file of a backup: one file "dbo.<table>" per table in the backup folder, written by the
// backup and read by the restore.
//
// Layout (all integers big-endian; texts and byte strings as QDataStream writes them, version Qt 6.0):
//
//     "VXTB"                      4 bytes, the file kind
//     version                     u32, kBackupFileVersion (a reader refuses a newer one)
//     header length, header       u32, then the header: table name (QString) and the column names
//                                 (QStringList)
//     row length, row             u32 (1 .. 256 MiB), then per column one value: kind (u8) and payload:
//                                 Null –; Int i64; Double f64; Text, DateTime, Date, Time, Decimal QString;
//                                 Bytes QByteArray; Bool u8
//     ...                         one length-and-row per row, in the order the backup read them
//     0                           u32, the end of the rows
//     row count                   u64, the number of rows above
//     checksum                    32 bytes, SHA-256 of every byte before it
//
// and nothing after it. Date-times are kept as text ("yyyy-MM-dd HH:mm:ss.zzz"), decimals (money on the
// server) as the server's own text, so that a restore writes back exactly what was read.
//
// Reading checks the kind, the version, every length, the row count and the checksum; any difference
// raises EqvBackupFileError naming the file and what is wrong.
#include "platform/Exception.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

VEXO_DECLARE_EXCEPTION(EqvBackupFileError, Exception);

constexpr quint32 kBackupFileVersion = 1;

enum class TqvBackupValueKind : quint8 {
    Null = 0,
    Int = 1,
    Double = 2,
    Text = 3,
    Bytes = 4,
    Bool = 5,
    DateTime = 6,
    Date = 7,
    Time = 8,
    Decimal = 9,
};

// One value as the file keeps it; `value` is a qint64, double, QString, QByteArray or bool (null for Null).
struct TqvBackupValue {
    TqvBackupValueKind kind = TqvBackupValueKind::Null;
    QVariant value;
    bool operator==(const TqvBackupValue &o) const { return kind == o.kind && value == o.value; }
};

// A value read from the database as the file keeps it.
TqvBackupValue BackupValueFromVariant(const QVariant &v);

class TqvBackupFileWriter {
public:
    // Creates (truncates) the file and writes its header. Raises EqvBackupFileError when the file cannot
    // be created or written.
    TqvBackupFileWriter(const QString &fileName, const QString &table, const QStringList &columns);
    ~TqvBackupFileWriter();
    void WriteRow(const QVector<TqvBackupValue> &row);
    // Writes the end, the row count and the checksum, and flushes; a full disk or any write error raises.
    void Finish();
    quint64 RowCount() const { return m_rows; }

private:
    void Put(const QByteArray &bytes);
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    int m_columns = 0;
    quint64 m_rows = 0;
    bool m_finished = false;
};

class TqvBackupFileReader {
public:
    // Opens the file and reads its header (kind, version, columns). Raises EqvBackupFileError.
    explicit TqvBackupFileReader(const QString &fileName);
    QString Table() const { return m_table; }
    const QStringList &Columns() const { return m_columns; }
    // The next row into `row`; false at the end of the rows, where the row count and checksum are
    // checked (raising when they differ).
    bool Next(QVector<TqvBackupValue> &row);
    quint64 RowsRead() const { return m_rows; }

    // Reads the whole file once: header, every row, row count and checksum. Returns the row count.
    static quint64 Validate(const QString &fileName);

private:
    [[noreturn]] void Fail(const QString &what) const;
    QByteArray Take(qint64 n);
    quint32 TakeU32();
    QFile m_file;
    qint64 m_size = 0; // the file's size when opened
    QString m_fileName;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QString m_table;
    QStringList m_columns;
    quint64 m_rows = 0;
    bool m_done = false;
};
