CREATE TABLE xfDetailSet (
    id serial PRIMARY KEY,
    kindId int DEFAULT 0,
    WareKind citext,
    WareId int NOT NULL,
    WareCode citext,
    WareName citext NOT NULL,
    UnitName citext,
    UnitPrice numeric(19,4) DEFAULT 0,
    TaxRate double precision DEFAULT 0,
    UnitCost numeric(19,4) DEFAULT 0,
    BeWareHouse boolean DEFAULT false,
    strMemo citext
)
go
CREATE UNIQUE INDEX UX_xfDetailSet_WareId ON xfDetailSet (WareId)
go
CREATE UNIQUE INDEX UX_xfDetailSet_WareName ON xfDetailSet (WareName)
go
CREATE INDEX IX_xfDetailSet_kindId ON xfDetailSet (kindId)
go
