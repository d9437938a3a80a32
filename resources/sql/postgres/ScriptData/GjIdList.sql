CREATE TABLE GjIdList (
    id serial PRIMARY KEY,
    strId citext NOT NULL
)
go
