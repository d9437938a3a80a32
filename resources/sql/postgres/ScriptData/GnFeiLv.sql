CREATE TABLE GnFeiLv (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    AreaName citext,
    strDaiMa citext,
    strDaiMa2 citext,
    Delay int DEFAULT 0
)
go
CREATE INDEX IX_GnFeiLv_AreaCode ON GnFeiLv (AreaCode)
go
