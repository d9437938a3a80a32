#pragma once
// TfrmHuaDanGeShiList: the saved formats of the format library. In save mode ("保存话单格式") it asks the
// name to save the current format under; in choose mode ("调用话单格式") it picks a saved format. Both
// modes delete saved formats (the library section and the format's call types and call rights in pbx.xml).
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TfrmHuaDanGeShiList;
}
class ThdgsBase;
class QStringListModel;

class TfrmHuaDanGeShiList : public QDialog {
    Q_OBJECT
public:
    enum TMode { hmSave = 0, hmChoose = 1 };
    TfrmHuaDanGeShiList(QWidget *owner, ThdgsBase &format, TMode mode);
    ~TfrmHuaDanGeShiList() override;

    // The saved names, sorted ignoring case.
    const QStringList &Names() const { return m_names; }
    // Selects the first name that contains the text (ignoring case).
    void Find(const QString &text);
    void Confirm();
    void DeleteSelected();
    QString SelectedName() const;

private:
    void ReadNames();
    std::unique_ptr<Ui::TfrmHuaDanGeShiList> ui;
    ThdgsBase &m_format;
    TMode m_mode;
    QStringList m_names;
    QStringListModel *m_model = nullptr;
};

// True unless cancelled; the format's MachineName then holds the chosen name.
bool ShowHdgsListSave(QWidget *owner, ThdgsBase &format);
bool ShowHdgsListChoose(QWidget *owner, ThdgsBase &format);
