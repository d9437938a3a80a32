CREATE TABLE OfnMemo (
    Id serial PRIMARY KEY,
    strMemo citext
)
go
