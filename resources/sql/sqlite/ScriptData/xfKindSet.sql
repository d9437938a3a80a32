CREATE TABLE xfKindSet (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kindId int NOT NULL,
    WareKind varchar(100) COLLATE NOCASE NOT NULL
)
go
CREATE UNIQUE INDEX UX_xfKindSet_kindId ON xfKindSet (kindId)
go
CREATE UNIQUE INDEX UX_xfKindSet_WareKind ON xfKindSet (WareKind)
go
