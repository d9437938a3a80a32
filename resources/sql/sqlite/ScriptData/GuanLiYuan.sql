CREATE TABLE GuanLiYuan (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    strName varchar(100) COLLATE NOCASE NOT NULL,
    strPassword varchar(200) COLLATE NOCASE,
    bEncoded bit DEFAULT 1
)
go
CREATE UNIQUE INDEX UX_GuanLiYuan_strName ON GuanLiYuan (strName)
go
