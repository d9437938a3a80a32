CREATE TABLE xfDetailSet (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kindId int DEFAULT 0,
    WareKind varchar(100) COLLATE NOCASE,
    WareId int NOT NULL,
    WareCode varchar(100) COLLATE NOCASE,
    WareName varchar(100) COLLATE NOCASE NOT NULL,
    UnitName varchar(100) COLLATE NOCASE,
    UnitPrice money DEFAULT 0,
    TaxRate float DEFAULT 0,
    UnitCost money DEFAULT 0,
    BeWareHouse bit DEFAULT 0,
    strMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_xfDetailSet_WareId ON xfDetailSet (WareId)
go
CREATE UNIQUE INDEX UX_xfDetailSet_WareName ON xfDetailSet (WareName)
go
CREATE INDEX IX_xfDetailSet_kindId ON xfDetailSet (kindId)
go
