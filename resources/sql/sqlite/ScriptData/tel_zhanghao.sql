CREATE TABLE tel_zhanghao (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Account varchar(100) COLLATE NOCASE NOT NULL,
    AccountUser varchar(100) COLLATE NOCASE
)
go
CREATE INDEX IX_tel_zhanghao_Account ON tel_zhanghao (Account)
go
