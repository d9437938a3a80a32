CREATE TABLE LvKePhoto (
    djlsh int NOT NULL,
    Photo bytea,
    CONSTRAINT PK_LvKePhoto PRIMARY KEY (djlsh)
)
go
