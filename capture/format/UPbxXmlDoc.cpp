/*
 * Reads an XML file into a tree of nodes, lets callers edit it by reference and writes the tree
 * back. The constructor does all the parsing and raises EPbxXmlError on failure, so a document
 * that exists holds a complete tree. Callers then take a section, change its children and call
 * Save; without Save the changes stay in memory. Text and comments inside the root are kept as
 * nodes, so content the callers do not know survives a rewrite.
 */
#include "capture/format/UPbxXmlDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvpbxxml {

namespace {

// The limit is inclusive: a file of exactly 16777216 bytes is still read.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Counts open elements with the root as the first, so a 65th level is refused. This also bounds
// the recursion of WriteNode for a parsed tree.
constexpr int kMaxDepth = 64;
const char kDeclaration[] = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";

[[noreturn]] void Damaged(const QString &fileName, const QString &why)
{
    // Both arguments go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    throw EPbxXmlError(QStringLiteral("文件 %1 已损坏，无法读取交换机的信息标识和分机等级：%2")
                           .arg(QFileInfo(fileName).fileName(), why));
}

void WriteNode(QXmlStreamWriter &w, const Node &node)
{
    switch (node.kind) {
    case Node::Text:
        // The tree holds plain text; the writer does the escaping of characters such as "<" and
        // "&", here and for attribute values.
        w.writeCharacters(node.text);
        return;
    case Node::Comment:
        w.writeComment(node.text);
        return;
    case Node::Element:
        break;
    }
    w.writeStartElement(node.name);
    for (const auto &[name, value] : node.attrs)
        w.writeAttribute(name, value);
    for (const auto &child : node.children)
        WriteNode(w, *child);
    w.writeEndElement();
}

} // namespace

QString Node::Attr(const QString &attrName) const
{
    for (const auto &[name, value] : attrs)
        if (name == attrName)
            return value;
    // A missing attribute and an empty one look the same to the caller.
    return QString();
}

void Node::SetAttr(const QString &attrName, const QString &value)
{
    // Replacing in place keeps the attribute order and prevents a duplicate name, which would make
    // the XML malformed.
    for (auto &[name, v] : attrs)
        if (name == attrName) {
            v = value;
            return;
        }
    attrs.emplace_back(attrName, value);
}

QByteArray TPbxXmlDoc::Skeleton()
{
    return QByteArray(kDeclaration) + "<PBXINFO> <PbxCallType> </PbxCallType> <PbxCallRight> </PbxCallRight> "
                                      "<PbxFormat> </PbxFormat> </PBXINFO>";
}

TPbxXmlDoc::TPbxXmlDoc(const QString &fileName) : m_fileName(fileName)
{
    // Even a plain read creates a missing file, so parsing below has one path for new and existing
    // files.
    if (!QFileInfo::exists(fileName)) {
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(Skeleton()) < 0 || !out.commit())
            throw EPbxXmlError(QStringLiteral("无法创建文件 %1：%2").arg(fileName, out.errorString()));
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPbxXmlError(QStringLiteral("无法打开文件 %1：%2").arg(fileName, file.errorString()));
    // Checked before readAll, so an oversized file is not loaded into memory.
    if (file.size() > kMaxFileSize)
        Damaged(fileName, QStringLiteral("文件过大"));
    const QByteArray bytes = file.readAll();

    QXmlStreamReader reader(bytes);
    // The open elements from the root down; the last one receives new children. The raw pointers
    // stay valid because the nodes are held by pointer and do not move when a children vector
    // grows.
    std::vector<Node *> stack;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            Node *node = nullptr;
            if (stack.empty()) {
                if (rootSeen)
                    Damaged(fileName, QStringLiteral("有多个根元素"));
                rootSeen = true;
                if (reader.name() != QLatin1String("PBXINFO"))
                    Damaged(fileName, QStringLiteral("根元素不是 PBXINFO"));
                node = &m_root;
            } else {
                if (static_cast<int>(stack.size()) >= kMaxDepth)
                    Damaged(fileName, QStringLiteral("元素嵌套过深"));
                auto child = std::make_unique<Node>();
                node = child.get();
                stack.back()->children.push_back(std::move(child));
            }
            node->kind = Node::Element;
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node->attrs.emplace_back(a.qualifiedName().toString(), a.value().toString());
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements arrive here too and are kept, which preserves the layout on
            // Save.
            if (!stack.empty()) {
                auto text = std::make_unique<Node>();
                text->kind = Node::Text;
                text->text = reader.text().toString();
                stack.back()->children.push_back(std::move(text));
            }
            break;
        case QXmlStreamReader::Comment:
            // A comment before or after the root has no parent and is dropped.
            if (!stack.empty()) {
                auto comment = std::make_unique<Node>();
                comment->kind = Node::Comment;
                comment->text = reader.text().toString();
                stack.back()->children.push_back(std::move(comment));
            }
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Damaged does not return, so this case needs no break.
            Damaged(fileName, QStringLiteral("不允许使用文档类型定义或实体"));
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so only this test tells a complete document from a
    // broken one.
    if (reader.hasError())
        Damaged(fileName, QStringLiteral("第 %1 行第 %2 列：%3")
                              .arg(reader.lineNumber())
                              .arg(reader.columnNumber())
                              .arg(reader.errorString()));
    if (!rootSeen)
        Damaged(fileName, QStringLiteral("没有根元素 PBXINFO"));
}

Node &TPbxXmlDoc::Section(const QString &sectionName)
{
    // The first section with the name is used; a missing one is added at the end of the root and
    // reaches the file only through Save.
    for (auto &child : m_root.children)
        if (child->kind == Node::Element && child->name == sectionName)
            return *child;
    auto section = std::make_unique<Node>();
    section->name = sectionName;
    Node &ref = *section;
    m_root.children.push_back(std::move(section));
    return ref;
}

void TPbxXmlDoc::Save()
{
    // The body is built completely in memory before the file is opened for writing.
    QByteArray body;
    {
        QXmlStreamWriter w(&body);
        // Line breaks and indents already exist as text nodes; automatic formatting would add its
        // own to them.
        w.setAutoFormatting(false);
        WriteNode(w, m_root);
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old file intact.
    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(kDeclaration) + body) < 0 || !out.commit())
        throw EPbxXmlError(QStringLiteral("无法写入文件 %1：%2").arg(m_fileName, out.errorString()));
}

} // namespace qvpbxxml
