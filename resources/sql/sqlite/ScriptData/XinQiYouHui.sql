CREATE TABLE XinQiYouHui (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    AreaCode varchar(100) COLLATE NOCASE NOT NULL,
    Week smallint,
    QSSJ varchar(8) COLLATE NOCASE,
    ZZSJ varchar(8) COLLATE NOCASE,
    XiShu decimal(18,3) DEFAULT 1
)
go
CREATE INDEX IX_XinQiYouHui_AreaCode ON XinQiYouHui (AreaCode)
go
