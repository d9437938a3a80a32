CREATE TABLE YaJinMingXi (
    Id serial PRIMARY KEY,
    PayStyle citext,
    drYaJin numeric(19,4) DEFAULT 0,
    dyYaJin numeric(19,4) DEFAULT 0,
    YaJin numeric(19,4) DEFAULT 0
)
go
