CREATE TABLE CaoZuoQuanXian (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    UserGroup varchar(100) COLLATE NOCASE,
    MenuItemName varchar(100) COLLATE NOCASE,
    MenuItemCaption varchar(200) COLLATE NOCASE,
    MenuIndex int,
    BCanUse bit DEFAULT 0,
    UserName varchar(100) COLLATE NOCASE
)
go
CREATE INDEX IX_CaoZuoQuanXian_UserGroup_MenuItemName ON CaoZuoQuanXian (UserGroup, MenuItemName)
go
