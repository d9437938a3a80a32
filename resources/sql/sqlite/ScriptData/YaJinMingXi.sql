CREATE TABLE YaJinMingXi (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    PayStyle varchar(50) COLLATE NOCASE,
    drYaJin money DEFAULT 0,
    dyYaJin money DEFAULT 0,
    YaJin money DEFAULT 0
)
go
