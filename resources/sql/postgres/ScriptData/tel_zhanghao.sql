CREATE TABLE tel_zhanghao (
    id serial PRIMARY KEY,
    Account citext NOT NULL,
    AccountUser citext
)
go
CREATE INDEX IX_tel_zhanghao_Account ON tel_zhanghao (Account)
go
