CREATE TABLE groupname (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    groupname varchar(100) COLLATE NOCASE NOT NULL
)
go
CREATE UNIQUE INDEX UX_groupname_groupname ON groupname (groupname)
go
