CREATE TABLE FuKuanStyleMingXi (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    FuKuanStyle varchar(50) COLLATE NOCASE,
    drFuKuan money DEFAULT 0,
    dyFuKuan money DEFAULT 0,
    FuKuan money DEFAULT 0
)
go
