CREATE TABLE FuKuanStyleMingXi (
    Id serial PRIMARY KEY,
    FuKuanStyle citext,
    drFuKuan numeric(19,4) DEFAULT 0,
    dyFuKuan numeric(19,4) DEFAULT 0,
    FuKuan numeric(19,4) DEFAULT 0
)
go
