CREATE TABLE BoHaoCanShu (
    id serial PRIMARY KEY,
    strDialPrefix citext,
    maxDialLength int DEFAULT 0,
    DelayTime int DEFAULT 0
)
go
