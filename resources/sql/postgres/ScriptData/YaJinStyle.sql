CREATE TABLE YaJinStyle (
    Id serial PRIMARY KEY,
    PayStyle citext NOT NULL,
    YaJinOpMode int DEFAULT 0
)
go
CREATE UNIQUE INDEX UX_YaJinStyle_PayStyle ON YaJinStyle (PayStyle)
go
