CREATE TABLE SjdYouHui (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    AreaCode varchar(100) COLLATE NOCASE NOT NULL,
    QSSJ varchar(8) COLLATE NOCASE,
    ZZSJ varchar(8) COLLATE NOCASE,
    XiShu decimal(18,3) DEFAULT 1
)
go
CREATE INDEX IX_SjdYouHui_AreaCode ON SjdYouHui (AreaCode)
go
