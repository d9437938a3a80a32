CREATE TABLE IpFeiLv (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    AreaCode varchar(50) COLLATE NOCASE NOT NULL,
    AreaName varchar(100) COLLATE NOCASE,
    strDaiMa varchar(50) COLLATE NOCASE,
    strDaiMa2 varchar(50) COLLATE NOCASE,
    Delay int DEFAULT 0
)
go
CREATE INDEX IX_IpFeiLv_AreaCode ON IpFeiLv (AreaCode)
go
