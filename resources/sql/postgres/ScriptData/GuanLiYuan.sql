CREATE TABLE GuanLiYuan (
    Id serial PRIMARY KEY,
    strName citext NOT NULL,
    strPassword citext,
    bEncoded boolean DEFAULT true
)
go
CREATE UNIQUE INDEX UX_GuanLiYuan_strName ON GuanLiYuan (strName)
go
