CREATE TABLE PhoneYaJinJiLu (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    PhoneNum varchar(50) COLLATE NOCASE NOT NULL,
    UserName varchar(100) COLLATE NOCASE,
    YaJin money DEFAULT 0,
    PayStyle varchar(50) COLLATE NOCASE,
    djYuan varchar(50) COLLATE NOCASE,
    djTime datetime
)
go
CREATE INDEX IX_PhoneYaJinJiLu_PhoneNum_djTime ON PhoneYaJinJiLu (PhoneNum, djTime)
go
