#pragma once
// Two small records of the application manager: the start window's picture kept in the registry store
// (TQvStartGraph, one key per executable name) and the reseller's contact record (TSoftVender, the one row
// of table SoftVender) shown in the About box.
#include <QString>

class QWidget;

class TQvStartGraph {
public:
    // Reads the stored picture.
    TQvStartGraph();
    // "SoftWare\TesmoraSoft\StartGraph\" + the executable's file name.
    QString KeyPath() const { return m_keyPath; }
    // The stored picture's path (value "FileName"), empty when none.
    QString ReadFileName();
    // The open-file dialog "指定启动界面图形文件"; a chosen picture is stored at once.
    void SelectPicture(QWidget *owner);
    // Stores a picture path (what SelectPicture stores).
    void SetFileName(const QString &fileName);
    // Removes the stored picture.
    void ClearPicture();
    QString FileName;

private:
    QString m_keyPath;
};

class TSoftVender {
public:
    // Loads the stored row (the table is created from its script when missing).
    TSoftVender();
    QString CompanyName, Area, Address, PostCode, PhoneNum, FaxNum, WebSite, Email, ContactPerson;
    void Load();
    // Replaces the row by this record (texts trimmed) in one transaction.
    void Save();
};
