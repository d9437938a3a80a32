CREATE TABLE GnIdList (
    id serial PRIMARY KEY,
    strId citext NOT NULL
)
go
