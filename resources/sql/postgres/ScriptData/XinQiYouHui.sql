CREATE TABLE XinQiYouHui (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    Week smallint,
    QSSJ citext,
    ZZSJ citext,
    XiShu numeric(18,3) DEFAULT 1
)
go
CREATE INDEX IX_XinQiYouHui_AreaCode ON XinQiYouHui (AreaCode)
go
