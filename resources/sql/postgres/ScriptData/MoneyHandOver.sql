CREATE TABLE MoneyHandOver (
    Id serial PRIMARY KEY,
    HandOverMoney numeric(19,4) DEFAULT 0,
    MoneyKind citext,
    HandOverPerson citext,
    HandOverTime timestamp(0),
    TakeOverPerson citext,
    strMemo citext
)
go
CREATE INDEX IX_MoneyHandOver_HandOverTime ON MoneyHandOver (HandOverTime)
go
