CREATE TABLE JieZhangRiBao (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    jzStyle char(100) COLLATE NOCASE,
    drJzMoney money DEFAULT 0,
    dyJzMoney money DEFAULT 0,
    SumJzMoney money DEFAULT 0
)
go
