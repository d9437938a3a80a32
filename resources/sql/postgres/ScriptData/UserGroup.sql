CREATE TABLE UserGroup (
    Id serial PRIMARY KEY,
    UserGroup citext NOT NULL,
    StrMemo citext
)
go
CREATE UNIQUE INDEX UX_UserGroup_UserGroup ON UserGroup (UserGroup)
go
