CREATE TABLE CommonOption (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    Kefangdengji text COLLATE NOCASE,
    Lvkejibie text COLLATE NOCASE,
    Zhengjianmingcheng text COLLATE NOCASE,
    Rujingdidian text COLLATE NOCASE,
    Wenhuachengdu text COLLATE NOCASE,
    jzDanWei text COLLATE NOCASE,
    Qianzhengzhonglei text COLLATE NOCASE,
    LvkeNotice text COLLATE NOCASE,
    Nation text COLLATE NOCASE,
    Occupation text COLLATE NOCASE,
    ObjectStay text COLLATE NOCASE
)
go
