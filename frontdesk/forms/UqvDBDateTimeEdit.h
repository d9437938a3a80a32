#pragma once
// A date-time editor over one field of a data source: shows the field of the current record and writes
// the edited value into it (putting the data set into edit state first through the source's AutoEdit).
// A NULL or zero date shows the editor's minimum, blank.
#include "ui/UDBCtrls.h"

#include <QDateTimeEdit>

class TqvDBDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TqvDBDateTimeEdit(QWidget *parent = nullptr);
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    void SetDataField(const QString &name) { m_link.SetFieldName(name); }
    TField *Field() const { return m_link.Field(); }
    void SetReadOnly(bool readOnly);
    TFieldDataLink &DataLink() { return m_link; }

private:
    void ShowField();
    void UserEdited(const QDateTime &value);
    TFieldDataLink m_link;
    bool m_showing = false;
};
