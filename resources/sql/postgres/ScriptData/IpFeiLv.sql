CREATE TABLE IpFeiLv (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    AreaName citext,
    strDaiMa citext,
    strDaiMa2 citext,
    Delay int DEFAULT 0
)
go
CREATE INDEX IX_IpFeiLv_AreaCode ON IpFeiLv (AreaCode)
go
