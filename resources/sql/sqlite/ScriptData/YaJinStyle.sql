CREATE TABLE YaJinStyle (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    PayStyle varchar(50) COLLATE NOCASE NOT NULL,
    YaJinOpMode int DEFAULT 0
)
go
CREATE UNIQUE INDEX UX_YaJinStyle_PayStyle ON YaJinStyle (PayStyle)
go
