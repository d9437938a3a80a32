CREATE TABLE Users (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    strName varchar(100) COLLATE NOCASE NOT NULL,
    Dept varchar(100) COLLATE NOCASE,
    strPassword varchar(200) COLLATE NOCASE,
    UserGroup varchar(100) COLLATE NOCASE,
    isAdmin bit DEFAULT 0,
    bEncoded bit DEFAULT 1,
    OperatorId varchar(50) COLLATE NOCASE
)
go
CREATE UNIQUE INDEX UX_Users_strName ON Users (strName)
go
CREATE INDEX IX_Users_UserGroup ON Users (UserGroup)
go
