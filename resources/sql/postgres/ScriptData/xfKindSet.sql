CREATE TABLE xfKindSet (
    id serial PRIMARY KEY,
    kindId int NOT NULL,
    WareKind citext NOT NULL
)
go
CREATE UNIQUE INDEX UX_xfKindSet_kindId ON xfKindSet (kindId)
go
CREATE UNIQUE INDEX UX_xfKindSet_WareKind ON xfKindSet (WareKind)
go
