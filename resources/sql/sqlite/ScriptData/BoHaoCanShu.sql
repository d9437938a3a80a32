CREATE TABLE BoHaoCanShu (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    strDialPrefix varchar(4) COLLATE NOCASE,
    maxDialLength int DEFAULT 0,
    DelayTime int DEFAULT 0
)
go
