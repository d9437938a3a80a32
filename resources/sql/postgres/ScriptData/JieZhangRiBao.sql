CREATE TABLE JieZhangRiBao (
    id serial PRIMARY KEY,
    jzStyle citext,
    drJzMoney numeric(19,4) DEFAULT 0,
    dyJzMoney numeric(19,4) DEFAULT 0,
    SumJzMoney numeric(19,4) DEFAULT 0
)
go
