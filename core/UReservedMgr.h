#pragma once
// Names that the system keeps for the charges it computes itself.
#include <QString>
#include <QStringList>

// A list of reserved names, compared ignoring case.
class TReservedMgr {
public:
    TReservedMgr() = default;
    virtual ~TReservedMgr() = default;
    // Registers a name once; a name that is empty after trimming is ignored (stored untrimmed).
    virtual void Add(const QString &name);
    // True when the name (untrimmed) is registered, ignoring case.
    virtual bool CheckName(const QString &name);

private:
    QStringList m_names;
};

// The six reserved charge names: "住宿费", "电话费", "换房费", "押金", "其它消费", "登记消费".
class TXfReservedMgr : public TReservedMgr {
public:
    TXfReservedMgr();
    // Raises Exception for a reserved name (the name in double quotes, then
    // "  由系统保留使用，如果确有与此相关的消费或商品，请在名称上稍加区分。"); otherwise false.
    bool CheckName(const QString &name) override;
};
