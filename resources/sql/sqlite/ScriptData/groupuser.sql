CREATE TABLE groupuser (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    groupname varchar(100) COLLATE NOCASE NOT NULL,
    PhoneNum varchar(50) COLLATE NOCASE NOT NULL,
    UserName varchar(100) COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_groupuser_groupname_PhoneNum ON groupuser (groupname, PhoneNum)
go
