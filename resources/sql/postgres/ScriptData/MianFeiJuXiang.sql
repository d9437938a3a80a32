CREATE TABLE MianFeiJuXiang (
    id serial PRIMARY KEY,
    JuXiang citext NOT NULL
)
go
