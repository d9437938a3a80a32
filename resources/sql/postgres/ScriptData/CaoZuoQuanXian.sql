CREATE TABLE CaoZuoQuanXian (
    Id serial PRIMARY KEY,
    UserGroup citext,
    MenuItemName citext,
    MenuItemCaption citext,
    MenuIndex int,
    BCanUse boolean DEFAULT false,
    UserName citext
)
go
CREATE INDEX IX_CaoZuoQuanXian_UserGroup_MenuItemName ON CaoZuoQuanXian (UserGroup, MenuItemName)
go
