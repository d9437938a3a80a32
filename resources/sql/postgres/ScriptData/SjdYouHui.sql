CREATE TABLE SjdYouHui (
    id serial PRIMARY KEY,
    AreaCode citext NOT NULL,
    QSSJ citext,
    ZZSJ citext,
    XiShu numeric(18,3) DEFAULT 1
)
go
CREATE INDEX IX_SjdYouHui_AreaCode ON SjdYouHui (AreaCode)
go
