CREATE TABLE PhoneYaJinJiLu (
    id serial PRIMARY KEY,
    PhoneNum citext NOT NULL,
    UserName citext,
    YaJin numeric(19,4) DEFAULT 0,
    PayStyle citext,
    djYuan citext,
    djTime timestamp(0)
)
go
CREATE INDEX IX_PhoneYaJinJiLu_PhoneNum_djTime ON PhoneYaJinJiLu (PhoneNum, djTime)
go
