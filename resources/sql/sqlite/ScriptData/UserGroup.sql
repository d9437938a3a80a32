CREATE TABLE UserGroup (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    UserGroup varchar(100) COLLATE NOCASE NOT NULL,
    StrMemo varchar(255) COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_UserGroup_UserGroup ON UserGroup (UserGroup)
go
