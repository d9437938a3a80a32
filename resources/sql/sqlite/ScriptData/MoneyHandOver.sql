CREATE TABLE MoneyHandOver (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    HandOverMoney money DEFAULT 0,
    MoneyKind varchar(50) COLLATE NOCASE,
    HandOverPerson varchar(50) COLLATE NOCASE,
    HandOverTime datetime,
    TakeOverPerson varchar(50) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE INDEX IX_MoneyHandOver_HandOverTime ON MoneyHandOver (HandOverTime)
go
