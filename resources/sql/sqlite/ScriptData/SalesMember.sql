CREATE TABLE SalesMember (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    SalesMan varchar(100) COLLATE NOCASE NOT NULL,
    Department varchar(100) COLLATE NOCASE,
    strMemo text COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_SalesMember_SalesMan ON SalesMember (SalesMan)
go
