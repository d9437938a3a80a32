CREATE TABLE SalesMember (
    Id serial PRIMARY KEY,
    SalesMan citext NOT NULL,
    Department citext,
    strMemo citext
)
go
CREATE UNIQUE INDEX UX_SalesMember_SalesMan ON SalesMember (SalesMan)
go
