#pragma once
// The XML file "pbx.xml" of the call types and call rights of every record format.
//
// Layout: the declaration "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>", the root PBXINFO with
// the sections PbxCallType (TypeRow elements), PbxCallRight (RightRow elements) and PbxFormat (unused).
// The document is kept as a small tree, so that whatever the file holds beyond the rows that an operation
// changes (other elements, comments, white space) is written back as it was.
//
// Loading a file that is not well-formed XML, whose root is not PBXINFO, or that is larger than 16 MiB
// raises EPbxXmlError naming the file and the place of the fault; nothing is written then. A missing
// section is taken as empty and added to the root when the document is saved. Saving replaces the file
// atomically.
#include "platform/Exception.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

VEXO_DECLARE_EXCEPTION(EPbxXmlError, Exception);

namespace qvpbxxml {

struct Node {
    enum Kind { Element, Text, Comment };
    Kind kind = Element;
    QString name;                                   // element name
    std::vector<std::pair<QString, QString>> attrs; // in document order
    QString text;                                   // text or comment
    std::vector<std::unique_ptr<Node>> children;

    QString Attr(const QString &attrName) const;
    void SetAttr(const QString &attrName, const QString &value);
};

class TPbxXmlDoc {
public:
    // Creates the file with the empty skeleton when it does not exist, then loads it.
    explicit TPbxXmlDoc(const QString &fileName);

    // The section element (PbxCallType, PbxCallRight), created in memory when the file lacks it.
    Node &Section(const QString &sectionName);
    // Writes the document back to its file.
    void Save();

    // The skeleton written for a missing file.
    static QByteArray Skeleton();

private:
    QString m_fileName;
    Node m_root;
};

} // namespace qvpbxxml
