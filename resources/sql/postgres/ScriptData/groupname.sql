CREATE TABLE groupname (
    id serial PRIMARY KEY,
    groupname citext NOT NULL
)
go
CREATE UNIQUE INDEX UX_groupname_groupname ON groupname (groupname)
go
