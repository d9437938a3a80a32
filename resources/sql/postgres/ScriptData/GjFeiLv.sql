CREATE TABLE GjFeiLv (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    AreaName citext,
    strDaiMa citext,
    strDaiMa2 citext,
    Delay int DEFAULT 0
)
go
CREATE INDEX IX_GjFeiLv_AreaCode ON GjFeiLv (AreaCode)
go
