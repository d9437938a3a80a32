CREATE TABLE FeiLvDaiMa (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    strDaiMa varchar(50) COLLATE NOCASE NOT NULL,
    sdSeconds int DEFAULT 0,
    sdJCMS int DEFAULT 60,
    sdFeiLv money DEFAULT 0,
    JCMS int DEFAULT 60,
    FeiLv money DEFAULT 0,
    hdFJ money DEFAULT 0,
    fwFJ float DEFAULT 0,
    qtFJ float DEFAULT 0
)
go
CREATE INDEX IX_FeiLvDaiMa_strDaiMa ON FeiLvDaiMa (strDaiMa)
go
