CREATE TABLE LvKePhoto (
    djlsh int NOT NULL,
    Photo blob,
    CONSTRAINT PK_LvKePhoto PRIMARY KEY (djlsh)
)
go
