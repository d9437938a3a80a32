CREATE TABLE FeiLvDaiMa (
    Id serial PRIMARY KEY,
    strDaiMa citext NOT NULL,
    sdSeconds int DEFAULT 0,
    sdJCMS int DEFAULT 60,
    sdFeiLv numeric(19,4) DEFAULT 0,
    JCMS int DEFAULT 60,
    FeiLv numeric(19,4) DEFAULT 0,
    hdFJ numeric(19,4) DEFAULT 0,
    fwFJ double precision DEFAULT 0,
    qtFJ double precision DEFAULT 0
)
go
CREATE INDEX IX_FeiLvDaiMa_strDaiMa ON FeiLvDaiMa (strDaiMa)
go
