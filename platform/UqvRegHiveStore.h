#pragma once
// Private part of the registry store: the Windows registry hive file format ("regf"), in which a key
// with its subkeys is saved to and restored from a file (TRegistry::SaveKey / RestoreKey, the *.HDG
// files of the call-record formats). Files written here are version 1.5 hives with one security
// descriptor shared by all keys; the reader takes version 1.x hives as Windows writes them (lf, lh, li
// and ri subkey lists, values with data in the cell, in the value record or in big-data segments).
#include "platform/UqvRegistryStore.h"

namespace qvreghive {

VEXO_DECLARE_EXCEPTION(EHiveFormatError, Exception);

// The hive file of `key`: its values and subkeys become the hive's root key, named as `key.name`.
// `fileName` goes into the file's header as Windows does (informative only).
QByteArray WriteHive(const qvregstore::Key &key, const QString &fileName);

// Reads a hive file; the result's name is the hive root's name. Throws EHiveFormatError when the bytes
// are no hive (the message names `fileName`).
qvregstore::Key ReadHive(const QByteArray &bytes, const QString &fileName);

} // namespace qvreghive
