CREATE TABLE RiQiYouHui (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    Yue smallint,
    Ri smallint,
    QSSJ citext,
    ZZSJ citext,
    XiShu numeric(18,3) DEFAULT 1
)
go
CREATE INDEX IX_RiQiYouHui_AreaCode ON RiQiYouHui (AreaCode)
go
